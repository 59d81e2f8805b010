#!/usr/bin/env python3
"""Writes the five stored form templates (stored_data1.json .. stored_data5.json).

Each template is the item layout of one school form about off-campus
experiential learning, in the stored item form of an input item and in the
1280-unit page space. The templates keep the three generations of that form
they were first saved in: 20 keys (templates 2 and 3), 26 keys (1 and 4) and
the full 27 keys (5). Run it from anywhere; it writes beside itself.
"""

import colorsys
import json
import os

KEYS_20 = ["px", "py", "width", "height", "pageindex", "index", "color", "visible", "focus",
           "isselected", "type", "name", "bnecessity", "isalterflag", "limitcount", "targetgroupid",
           "targetuserid", "targetusercodes", "forwardsusercodes", "listitems"]
KEYS_26 = ["px", "py", "width", "height", "fontscale", "pageindex", "index", "parentindex", "color",
           "visible", "focus", "isselected", "type", "name", "bnecessity", "isalterflag", "limitcount",
           "targetgroupid", "targetuserid", "targetusercodes", "forwardsusercodes", "listitems",
           "radioitems", "formatitems", "formatcode", "align"]
KEYS_27 = KEYS_26[:14] + ["value"] + KEYS_26[14:]

CLASS_CODE = ("${value1}학년 ${value2}반 ${value3}번 ", ["학년", "반", "번"])
ORDINAL_CODE = ("제 ${value1}학년 ${value2}반 ${value3}번 ", ["학년", "반", "번"])
PERIOD_CODE = ("${value1}년 ${value2}월 ${value3}일 ~ ${value4}월 ${value5}일 (${value6})일간",
               ["년", "월(시작)", "일(시작)", "월(끝)", "일(끝)", "기간"])
DATE_CODE = ("${value1}년 ${value2}월 ${value3}일 ", ["년", "월", "일"])

LEARNING_KINDS = ["현장체험학습", "친인척 방문", "가족동반 여행", "고적 답사 및 향토 행사 참여", "가정학습"]


def light_tone(n, salt):
    """A light colour text, one per item."""
    h = ((n * 0.61803398875) + salt) % 1.0
    r, g, b = colorsys.hls_to_rgb(h, 0.80, 0.35)
    return "#%02X%02X%02X" % (round(r * 255), round(g * 255), round(b * 255))


def real(v):
    return float(round(v, 1))


class Template:
    def __init__(self, keys, salt):
        self.keys = keys
        self.salt = salt
        self.items = []

    def add(self, kind, name, x, y, w, h, page=1, parent=-1, required=True, alt=False, fontscale=1.0,
            align="CENTER", radio=(), fmt=None, targets=(), forwards=(), color=None):
        index = len(self.items)
        code, entries = fmt if fmt else ("", [])
        item = {
            "px": real(x), "py": real(y), "width": real(w), "height": real(h),
            "fontscale": float(fontscale), "pageindex": page, "index": index, "parentindex": parent,
            "color": color or light_tone(index, self.salt), "visible": False, "focus": False,
            "isselected": False, "type": kind, "name": name, "value": None, "bnecessity": required,
            "isalterflag": alt, "limitcount": 0, "targetgroupid": 0, "targetuserid": 0,
            "targetusercodes": list(targets), "forwardsusercodes": list(forwards), "listitems": [],
            "radioitems": [{"name": n, "value": False} for n in radio],
            "formatitems": [{"name": n, "value": ""} for n in entries],
            "formatcode": code, "align": align,
        }
        self.items.append(item)
        return index

    def write(self, path):
        for item in self.items:
            missing = [k for k in self.keys if k not in item]
            assert not missing, missing
        lines = [json.dumps({k: item[k] for k in self.keys}, ensure_ascii=False, separators=(",", ":"))
                 for item in self.items]
        with open(path, "w", encoding="utf-8") as out:
            out.write("[\n" + ",\n".join(lines) + "\n]\n")


def template1():
    t = Template(KEYS_26, 0.05)
    for i, name in enumerate(["학년", "반", "번호", "이름"]):
        t.add("text", name, 145.4 + i * 72.7, 1335.0, 68.0, 122.2)
    kinds = ["숙박형", "1일형", "불희망"]
    t.add("radio", "선택 유형", 436.2, 1321.0, 443.7, 152.8, radio=kinds)
    t.add("signature", "학생 서명", 935.4, 1334.3, 199.1, 61.2)
    t.add("signature", "학부모 서명", 935.5, 1396.1, 199.0, 61.2)
    for name, (x, y) in zip(kinds, [(58.9, 49.0), (197.6, 49.5), (338.4, 50.6)]):
        t.add("checkbox", name, x, y, 36.0, 36.0, parent=4)
    return t


def plan_table(t, rows_y, height, kinds=("text",) * 4, per_row=None, **fixed):
    columns = [(283.2, 170.0), (456.2, 119.0), (578.2, 396.2), (977.4, 167.3)]
    names = ["날짜", "장소", "학습계획", "비고"]
    for r, y in enumerate(rows_y):
        for (x, w), name, kind in zip(columns, names, kinds):
            extra = dict(fixed, **(per_row(r) if per_row else {}))
            t.add(kind, "%s%d" % (name, r + 1), x, y, w, height, **extra)


GUARDIAN_COLUMNS = [(284.4, 280.0), (578.1, 280.0), (873.1, 270.0)]


def template2():
    t = Template(KEYS_20, 0.30)
    blue = "#BFCDDE"
    for i, name in enumerate(["담임", "담당", "부장", "교감"]):
        t.add("signature", name, 700.3 + i * 110.85, 234.8 + i * 0.15, 110.8, 64.1 + i * 0.15, color=blue)
    for (x, w), name in zip(GUARDIAN_COLUMNS, ["보호자명", "관계", "연락처"]):
        t.add("text", name, x, 717.9, w, 60.2, color=blue)
    for (x, w), name in zip(GUARDIAN_COLUMNS, ["위임자", "위임자: 관계", "위임자 연락처"]):
        t.add("text", name, x, 778.3, w, 60.2, color=blue)
    t.add("text", "신청 목적", 283.2, 878.5, 861.5, 49.2, color="#D9E7CF")
    plan_table(t, [966.5, 1018.0, 1068.9, 1120.0], 49.2, color=blue)
    t.add("text", "성명", 284.4, 301.5, 280.0, 61.9, color="#E6D7C8")
    t.add("phone", "연락처", 873.1, 301.6, 270.0, 61.9, color="#D3CBE6")
    return t


def template3():
    t = Template(KEYS_20, 0.55)
    green = "#A7CBBB"
    for (x, w), (name, y) in zip(GUARDIAN_COLUMNS, [("성명", 302.5), ("학년 반 번호", 302.8), ("연락처", 303.0)]):
        t.add("text", name, x, y, w, 61.9, color=green)
    for i in range(4):
        t.add("text", "", 700.7 + i * 110.6, 235.4 + (0.1 if i % 2 else 0.0), 110.6, 63.5, color=green)
    t.add("text", "기간", 506.6, 364.6, 635.2, 28.6, color=green)
    cells = [(1062.7, 396.2), (866.7, 428.6), (436.6, 552.7), (663.5, 553.2), (891.1, 552.5), (597.4, 585.6)]
    for x, y in cells:
        t.add("text", "", x, y, 44.8, 30.0, color=green)
    t.add("text", "기타 인정 내용", 835.9, 585.8, 292.9, 30.0, color=green)
    t.add("text", "", 405.5, 621.5, 44.8, 30.0, color=green)
    for (x, w), (kind, name) in zip(GUARDIAN_COLUMNS,
                                    [("text", "보호자 이름"), ("text", "보호자: 관계"), ("phone", "보호자 연락처")]):
        t.add(kind, name, x, 718.4, w, 60.2, color=green)
    for (x, w), (kind, name) in zip(GUARDIAN_COLUMNS, [("text", "인솔 위임자 이름"), ("text", "위임자: 관계"),
                                                        ("phone", "위임자 연락처")]):
        t.add(kind, name, x, 778.3, w, 60.2, color=green)
    t.add("radio", "위임 동의", 296.5, 844.2, 30.0, 30.3, color=green)
    t.add("text", "신청목적", 283.2, 878.5, 861.5, 49.2, color=green)
    plan_table(t, [965.8, 1016.9, 1068.0, 1118.8], 50.1, color=green)
    t.add("radio", "안전확인", 309.6, 1246.2, 30.0, 30.3, color=green)
    t.add("date", "신청일", 526.7, 1306.5, 232.9, 38.9, color=green)
    t.add("signature", "보호자 서명", 975.6, 1283.6, 167.2, 71.4, color=green)
    t.add("signature", "학생 서명", 975.3, 1355.6, 167.2, 71.4, color=green)
    return t


def template4():
    t = Template(KEYS_26, 0.80)
    t.add("approval", "결재 시퀀스", 686.1, 143.3, 471.6, 121.5, radio=[""], targets=["UNDEFINED"] * 4)
    for x, y in [(12.5, 45.4), (130.1, 45.6), (241.3, 45.9), (353.0, 46.1)]:
        t.add("signature", "", x, y, 105.0, 66.0, parent=0)
    for x, w in [(284.4, 120.0), (444.4, 110.0), (584.4, 95.0)]:
        t.add("text", "", x, 257.1, w, 36.0)
    t.add("text", "", 284.4, 301.8, 638.2, 40.0)
    t.add("radio", "학습형태", 284.0, 399.6, 858.4, 47.2, radio=["", "", "", ""])
    for x, y in [(155.2, 3.6), (355.4, 4.1), (578.1, 4.6), (742.1, 5.1)]:
        t.add("checkbox", "", x, y, 36.0, 36.0, parent=9)
    for y, xs in [(446.0, [(284.4, 280.0), (578.1, 280.0), (873.1, 270.0)]),
                  (487.7, [(284.4, 280.0), (578.1, 280.0), (873.1, 270.0)]),
                  (531.6, [(284.4, 420.0), (720.0, 423.1)])]:
        for x, w in xs:
            t.add("text", "", x, y, w, 36.0)
    t.add("text", "", 284.0, 571.3, 859.1, 77.8)
    t.add("text", "", 284.0, 650.2, 859.1, 235.5)
    t.add("text", "", 447.5, 922.8, 400.0, 60.0)
    t.add("text", "", 962.2, 916.4, 180.4, 74.6)
    t.add("text", "", 962.2, 991.0, 180.4, 74.6)
    return t


def template5():
    t = Template(KEYS_27, 0.15)
    a = t.add  # every call below places one item at its stored index
    # Page 1: the application.
    a("text", "성명", 284.4, 302.9, 280.0, 61.9)                                          # 0
    a("format", "학년 반 번호", 578.1, 303.0, 280.0, 61.9, alt=True, fmt=CLASS_CODE)      # 1
    a("phone", "연락처", 873.1, 302.9, 270.0, 61.9, alt=True)                             # 2
    a("approval", "결제 시퀀스", 685.6, 179.7, 471.3, 131.3, targets=["UNDEFINED"] * 4,
      forwards=[""])                                                                       # 3
    a("format", "기간", 506.6, 364.6, 635.2, 28.6, fmt=PERIOD_CODE)                        # 4
    a("number", "교외체험학습 총 사용일수 ", 1062.7, 396.2, 44.8, 30.0, required=False)   # 5
    a("number", "가정학습 총 사용일", 866.7, 428.6, 44.8, 30.0, required=False)           # 6
    a("radio", "학습형태", 261.7, 533.2, 682.5, 129.9, required=False, alt=True,
      radio=LEARNING_KINDS)                                                                # 7
    a("text", "기타 인정 내용", 950.0, 585.8, 190.0, 30.0, required=False)                # 8
    for (x, w), name in zip(GUARDIAN_COLUMNS, ["보호자 이름", "보호자: 관계", "보호자 연락처"]):
        a("phone" if name.endswith("연락처") else "text", name, x, 718.4, w, 60.2)         # 9-11
    for (x, w), name in zip(GUARDIAN_COLUMNS, ["인솔 위임자 이름", "위임자: 관계", "위임자 연락처"]):
        a("phone" if name.endswith("연락처") else "text", name, x, 778.3, w, 60.2,
          required=False)                                                                  # 12-14
    a("checkbox", "위임 동의", 296.5, 844.2, 36.0, 36.0, required=False)                  # 15
    a("text", "신청목적", 283.2, 885.0, 861.5, 49.2, align="CENTER_LEFT")                 # 16
    plan_table(t, [965.8, 1016.9, 1068.0, 1118.8], 50.1, kinds=("date", "text", "text", "text"),
               per_row=lambda r: {"required": r == 0, "align": "CENTER_LEFT"})            # 17-32
    a("checkbox", "안전확인", 309.6, 1246.2, 36.0, 36.0, required=False)                  # 33
    a("format", "신청일", 526.7, 1306.5, 232.9, 38.9, alt=True, fmt=DATE_CODE)            # 34
    a("signature", "보호자 서명", 975.6, 1283.6, 167.2, 71.4)                              # 35
    a("signature", "학생 서명", 975.3, 1355.6, 167.2, 71.4)                                # 36
    a("text", "행정구역", 284.4, 672.0, 300.0, 36.0)                                       # 37
    a("text", "숙박장소", 700.0, 672.0, 440.0, 36.0)                                       # 38
    # Page 2: the permission notice.
    a("text", "성명", 284.4, 300.0, 280.0, 50.0, page=2)                                   # 39
    a("format", "학년 반 번호", 700.0, 300.0, 440.0, 50.0, page=2, fmt=CLASS_CODE)        # 40
    a("text", "학습형태 기타", 261.7, 545.0, 682.5, 40.0, page=2, required=False)         # 41
    a("format", "승인일", 450.0, 1000.0, 400.0, 40.0, page=2, alt=True, fmt=DATE_CODE)    # 42
    a("format", "신청 기간", 284.4, 610.0, 860.0, 40.0, page=2, fmt=PERIOD_CODE)          # 43
    a("format", "허가 기간", 284.4, 670.0, 860.0, 40.0, page=2, fmt=PERIOD_CODE)          # 44
    a("number", "학년", 600.0, 1110.0, 60.0, 40.0, page=2)                                 # 45
    a("number", "반", 700.0, 1110.0, 60.0, 40.0, page=2)                                   # 46
    a("signature", "담임 서명", 897.3, 1096.7, 244.5, 106.3, page=2)                       # 47
    # Page 3: the result report.
    a("text", "성명", 284.4, 300.0, 280.0, 50.0, page=3, fontscale=1.5)                    # 48
    a("format", "학년 반 번호", 700.0, 300.0, 440.0, 50.0, page=3, fontscale=1.5,
      fmt=ORDINAL_CODE)                                                                    # 49
    a("format", "체험 학습 기간", 284.4, 370.0, 700.0, 40.0, page=3, fmt=PERIOD_CODE)     # 50
    a("number", "사용일수", 1050.0, 370.0, 60.0, 40.0, page=3, required=False,
      fmt=PERIOD_CODE)                                                                     # 51
    a("text", "결과 보고서(내용)", 135.7, 629.3, 1011.2, 733.6, page=3, align="TOP_LEFT",
      fontscale=1.2)                                                                       # 52
    a("format", "신청일", 526.7, 1400.0, 232.9, 38.9, page=3, alt=True, fmt=DATE_CODE)    # 53
    a("signature", "보호자 서명", 975.6, 1380.0, 167.2, 71.4, page=3)                      # 54
    a("signature", "학생 서명", 975.3, 1460.0, 167.2, 71.4, page=3)                        # 55
    # Page 4: the continuation sheet.
    a("text", "성명", 284.4, 200.0, 280.0, 60.0, page=4, fontscale=1.5)                    # 56
    a("format", "학년 반 번호", 700.0, 200.0, 440.0, 60.0, page=4, fontscale=1.5,
      fmt=ORDINAL_CODE)                                                                    # 57
    a("text", "결과 보고서(별지 내용)", 135.5, 294.2, 1009.5, 1157.6, page=4,
      align="TOP_LEFT")                                                                    # 58
    # Page 5: a second report.
    a("text", "성명", 284.4, 300.0, 280.0, 50.0, page=5)                                   # 59
    a("format", "학년 반 번호", 700.0, 300.0, 440.0, 50.0, page=5, fontscale=1.5,
      fmt=ORDINAL_CODE)                                                                    # 60
    a("format", "체험 학습 기간", 284.4, 370.0, 700.0, 40.0, page=5, fmt=PERIOD_CODE)     # 61
    a("number", "사용일수", 1050.0, 370.0, 60.0, 40.0, page=5, required=False,
      fmt=PERIOD_CODE)                                                                     # 62
    a("text", "행정구역", 284.4, 430.0, 400.0, 40.0, page=5, fmt=PERIOD_CODE)             # 63
    a("format", "신청일", 526.7, 1350.0, 232.9, 38.9, page=5, alt=True, fmt=DATE_CODE)    # 64
    a("signature", "보호자 서명", 975.6, 1340.0, 167.2, 71.4, page=5)                      # 65
    a("signature", "학생 서명", 975.3, 1420.0, 167.2, 71.4, page=5)                        # 66
    a("number", "총 사용일수", 1050.0, 430.0, 60.0, 40.0, page=5, required=False,
      fmt=PERIOD_CODE)                                                                     # 67
    a("text", "제목", 284.4, 500.0, 860.0, 60.0, page=5)                                   # 68
    step = (1218.3 - 673.3) / 6
    for r in range(7):
        y = 673.3 + r * step
        a("text", "교과%d" % (r + 1), 315.1, y, 82.3, 89.7, page=5, required=r == 0, align="TOP_LEFT")
        a("text", "학습내용%d" % (r + 1), 398.5, y, 736.9, 89.7, page=5, required=r == 0,
          align="TOP_LEFT")                                                                # 69-82
    for x, y in [(12.5, 52.6), (128.0, 52.9), (243.5, 53.2), (359.0, 53.5)]:
        a("signature", "", x, y, 105.0, 66.0, parent=3)                                   # 83-86
    a("number", "누적 사용기간 체험학습", 450.0, 740.0, 60.0, 36.0, page=2, required=False)  # 87
    a("number", "누적 사용기간 가정학습", 900.0, 740.0, 60.0, 36.0, page=2, required=False)  # 88
    a("text", "제목", 284.4, 560.0, 860.0, 50.0, page=3, fontscale=1.5, fmt=PERIOD_CODE)  # 89
    marks = ["현장체험학습", "친인척방문", "가족동반여행", "고적답사및향토행사참여", "가정학습"]
    spots = [(20.0, 13.9), (230.0, 15.3), (440.0, 16.7), (20.0, 45.9), (20.0, 83.1)]
    for name, (x, y) in zip(marks, spots):
        a("checkbox", name, x, y, 36.0, 36.0, parent=7)                                   # 90-94
    a("radio", "학습형태", 261.7, 400.0, 682.5, 129.9, page=2, required=False, alt=True,
      radio=LEARNING_KINDS)                                                                # 95
    for name, (x, y) in zip(marks, spots):
        a("checkbox", name, x, y, 36.0, 36.0, page=2, parent=95)                          # 96-100
    a("radio", "학습형태", 261.7, 430.0, 682.5, 100.0, page=3, required=False, alt=True,
      radio=LEARNING_KINDS[:4])                                                            # 101
    for name, (x, y) in zip(["현장체험학습", "친인척방문", "가족동반여행", "고적 답사 및 향토 행사 참여"],
                            spots[:4]):
        a("checkbox", name, x, y, 36.0, 36.0, page=3, parent=101)                         # 102-105
    a("text", "목적지", 284.4, 470.0, 500.0, 30.0, align="CENTER_LEFT")                   # 106
    a("text", "기타 인정 내용", 950.0, 480.0, 190.0, 40.0, page=3, required=False,
      fmt=PERIOD_CODE)                                                                     # 107
    return t


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for n, make in enumerate([template1, template2, template3, template4, template5], start=1):
        make().write(os.path.join(here, "stored_data%d.json" % n))


if __name__ == "__main__":
    main()
