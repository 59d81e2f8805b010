#pragma once
// Runs the Windows host (tixo.exe with the test engine) under wine in the
// session the fixture started (wine_session.sh), and reads what the test
// doubles logged. Each run waits for the program to end by itself (its
// script ends with closing the window), with a bound generous enough for a
// loaded machine.

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tixo::wine_test {

struct HostOptions {
  // Passed on wine's command line (wine turns them into the UTF-16 one).
  std::vector<std::string> arguments;
  // When not empty, launcher.exe starts tixo.exe with this command line
  // instead (\uXXXX stands for one UTF-16 unit).
  std::string launcherCommandLine;
  // The test engine's steps (wine/engine_double.cpp).
  std::string script;
  std::map<std::string, std::string> environment;
  std::chrono::milliseconds bound = std::chrono::seconds(90);
};

struct HostRun {
  bool started = false;
  bool finished = false;  // ended by itself within the bound
  int exitCode = -1;
  std::vector<std::string> log;
  std::string output;  // wine's own output

  bool has(const std::string& line) const;
  // The lines that start with prefix, in order.
  std::vector<std::string> starting(const std::string& prefix) const;
  // The methods the host invoked on "app_lifecycle", in order.
  std::vector<std::string> lifecycleCalls() const;
  // The lines after "step <step>" up to the next step.
  std::vector<std::string> afterStep(const std::string& step) const;
  // Everything, for failure messages.
  std::string describe() const;
};

// Empty when the session is up, else why not.
std::string sessionProblem();

HostRun runHost(const HostOptions& options);

}  // namespace tixo::wine_test
