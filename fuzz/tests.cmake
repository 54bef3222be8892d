# CTest entries for the fuzz targets: `fuzz_<name>` runs each for
# VELKIRA_FUZZ_SECONDS (30) with the sanitizers, after replaying its
# regression corpus and seeds; `ctest -C fuzz` runs `fuzz_<name>_long` for
# VELKIRA_FUZZ_LONG_SECONDS (600) instead. Each takes one core, so ctest -j
# runs them side by side. `exe_dir` is where the fuzz_<name> programs are.
function(velkira_fuzz_tests exe_dir)
  include(${CMAKE_SOURCE_DIR}/fuzz/targets.cmake)
  set(VELKIRA_FUZZ_SECONDS 30 CACHE STRING "Seconds each fuzz target runs in the ordinary test run")
  set(VELKIRA_FUZZ_LONG_SECONDS 600 CACHE STRING "Seconds each fuzz target runs under ctest -C fuzz")
  foreach(entry IN LISTS VELKIRA_FUZZ_TARGETS)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 max_len)
    list(GET parts 2 seeds)
    set(dirs ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    foreach(seed IN LISTS seeds)
      if(seed)
        list(APPEND dirs ${CMAKE_SOURCE_DIR}/${seed})
      endif()
    endforeach()
    string(REPLACE ";" "|" dirs_arg "${dirs}")
    foreach(kind short long)
      if(kind STREQUAL "short")
        set(test fuzz_${name})
        set(seconds ${VELKIRA_FUZZ_SECONDS})
        set(configs "")
      else()
        set(test fuzz_${name}_long)
        set(seconds ${VELKIRA_FUZZ_LONG_SECONDS})
        set(configs CONFIGURATIONS fuzz)
      endif()
      add_test(NAME ${test} ${configs}
        COMMAND ${CMAKE_COMMAND} -DFUZZER=${exe_dir}/fuzz_${name} -DSECONDS=${seconds} -DMAX_LEN=${max_len}
          "-DCORPORA=${dirs_arg}" -DWORK=${CMAKE_BINARY_DIR}/fuzz-work/${name}-${kind}
          -P ${CMAKE_SOURCE_DIR}/fuzz/run.cmake)
      set_tests_properties(${test} PROPERTIES PROCESSORS 1 TIMEOUT 3600 LABELS fuzz)
    endforeach()
  endforeach()
endfunction()
