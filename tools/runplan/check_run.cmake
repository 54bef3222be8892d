# Replays a planned run through the program and compares what it prints with
# what the planner printed when it made the script.
#   -DVELKIRA=<program> -DRUN=<spec> -DSEED=<n> -DINPUT=<script> -DEXPECTED=<lines>
#   -DSTATUS=<exit status> -DDATA=<scratch folder>
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
execute_process(COMMAND ${VELKIRA} --headless --run ${RUN} --seed ${SEED} --input ${INPUT} --data-dir ${DATA}
                        --seconds 3600
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ ${EXPECTED} want)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "the replay printed\n${out}\ninstead of\n${want}\n(stderr: ${err})")
endif()
if(NOT rc STREQUAL STATUS)
  message(FATAL_ERROR "the replay exited with ${rc}, not ${STATUS}\n${out}")
endif()
message(STATUS "${out}")
