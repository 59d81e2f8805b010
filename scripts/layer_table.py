"""Reads scripts/layers.txt for scripts/check-layers and scripts/check-links.

The table has three kinds of lines:

    <layer>  <folder> ...            a layer, lowest first, and its folders
    uses     <family> <family> ...   the screen families the first may use
    pending  <header> <source> why   a header whose code still sits in
                                     another folder (paths below src/)

A folder is a path below src/; a screen family is a folder of the screens
layer.
"""
import os


class Table:
    def __init__(self):
        self.layers = []        # names, lowest first
        self.folders = {}       # layer name -> its folders
        self.folder_layer = {}  # folder -> layer name
        self.uses = {}          # family -> the families it may use
        self.pending = {}       # (header, source) -> why
        self.problems = []

    def rank(self, layer):
        return self.layers.index(layer)

    def folder_of(self, rel):
        """The longest listed folder that holds `rel` (a path below src/)."""
        parts = rel.split('/')
        for n in range(len(parts) - 1, 0, -1):
            prefix = '/'.join(parts[:n])
            if prefix in self.folder_layer:
                return prefix
        return None

    def families(self):
        return list(self.folders.get('screens', []))

    def family_closure(self, family):
        """The families `family` may use, directly or through another."""
        seen, todo = set(), list(self.uses.get(family, ()))
        while todo:
            f = todo.pop()
            if f not in seen:
                seen.add(f)
                todo.extend(self.uses.get(f, ()))
        return seen


def read(path):
    table = Table()
    with open(path, encoding='utf-8') as f:
        for number, raw in enumerate(f, 1):
            where = f'{os.path.basename(path)}:{number}'
            fields = raw.split('#', 1)[0].split()
            if not fields:
                continue
            kind = fields[0]
            if kind == 'uses':
                if len(fields) < 3:
                    table.problems.append(f'{where}: "uses" needs a family and what it uses')
                    continue
                table.uses.setdefault(fields[1].strip('/'), set()).update(x.strip('/') for x in fields[2:])
            elif kind == 'pending':
                if len(fields) < 4:
                    table.problems.append(f'{where}: "pending" needs a header, a source and a reason')
                    continue
                table.pending[(fields[1], fields[2])] = ' '.join(fields[3:])
            else:
                table.layers.append(kind)
                table.folders[kind] = [x.strip('/') for x in fields[1:]]
                for folder in table.folders[kind]:
                    table.folder_layer[folder] = kind
    families = set(table.families())
    for family, used in sorted(table.uses.items()):
        for name in sorted({family} | used):
            if name not in families:
                table.problems.append(f'layers.txt: "uses {family}": {name} is no screen family')
    cycle = _cycle(table.uses)
    if cycle:
        table.problems.append('layers.txt: the families\' uses go round: ' + ' -> '.join(cycle))
    return table


def _cycle(edges):
    state = {}

    def visit(v, path):
        state[v] = 1
        for w in sorted(edges.get(v, ())):
            if state.get(w) == 1:
                return path[path.index(w):] + [w] if w in path else [v, w]
            if w not in state:
                found = visit(w, path + [w])
                if found:
                    return found
        state[v] = 2
        return None

    for v in sorted(edges):
        if v not in state:
            found = visit(v, [v])
            if found:
                return found
    return None
