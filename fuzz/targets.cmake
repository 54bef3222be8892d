# The libFuzzer targets, one per reader of outside input. Each entry is
#   <name>|<max input bytes>|<seed folders, relative to the source tree, ","-separated>[|<seconds>]
# (seconds: how long the ordinary test run fuzzes it, instead of
# VELKIRA_FUZZ_SECONDS) and needs fuzz/<name>_fuzz.cpp; fuzz/corpus/<name>/ holds its regression
# inputs (committed), run before any fuzzing starts. See fuzz/README.md.
set(VELKIRA_FUZZ_TARGETS
  "loader|65536|assets/templates"
  "route|16384|assets/routes,tools/route/testdata"
  "input_script|8192|"
  "base64|4096|"
  "command_line|1024|"
  "bundle|65536|"
  "nrbf|65536||60")
# The WAV sample and PNG readers belong to the desktop backend.
if(VELKIRA_DESKTOP)
  list(APPEND VELKIRA_FUZZ_TARGETS "wav|65536|" "png|65536|")
endif()
