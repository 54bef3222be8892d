# Runs one fuzz target for SECONDS: the first folder collects what this run
# finds (build tree, thrown away), the committed corpus and seeds are read
# first, so every regression input is replayed before fuzzing starts. A crash
# leaves its input in WORK/crash-* (printed), to be added to fuzz/corpus/.
# The per-input time-out is generous: a loaded machine can stall a process
# for many seconds, which is no fault of the reader.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/found)
string(REPLACE "|" ";" corpora "${CORPORA}")
set(existing "")
foreach(dir IN LISTS corpora)
  if(IS_DIRECTORY ${dir})
    list(APPEND existing ${dir})
  endif()
endforeach()
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -max_len=${MAX_LEN} -timeout=60 -rss_limit_mb=2560
    -print_final_stats=1 -artifact_prefix=${WORK}/ ${WORK}/found ${existing}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(GLOB found ${WORK}/crash-* ${WORK}/leak-* ${WORK}/timeout-* ${WORK}/oom-*)
  message(FATAL_ERROR "${FUZZER} failed (${rc}); inputs: ${found}")
endif()
