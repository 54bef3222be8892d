# Files from elsewhere never make the tool abort: `check` and `build` each
# exit 1 with a message naming the file, and `build` writes nothing.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/folder)
file(WRITE ${WORK}/overflow.json "{\"format\": \"velkira-route\", \"version\": 1e400}")
file(WRITE ${WORK}/format.json "{\"format\": 1, \"objects\": []}")
file(WRITE ${WORK}/ids.json "{\"format\": \"velkira-scene\", \"version\": 1, \"objects\": [{\"id\": 5, \"name\": \"x\"}, 3]}")
file(WRITE ${WORK}/big.json "")
execute_process(COMMAND truncate -s 200M ${WORK}/big.json RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot make a sparse file")
endif()
set(cases
  "overflow.json|not valid JSON"
  "format.json|expected \"velkira-route\" or \"velkira-scene\""
  "ids.json|objects\\[0\\]\\.id: expected a string"
  "big.json|is larger than"
  "folder|is a folder, not a file"
  "/dev/zero|is not a regular file")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 expect)
  if(IS_ABSOLUTE ${name})
    set(input ${name})
  else()
    set(input ${WORK}/${name})
  endif()
  execute_process(COMMAND ${TOOL} check ${input} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT "${out}${err}" MATCHES "${expect}" OR NOT "${out}${err}" MATCHES "${name}")
    string(APPEND failures "check ${name}: exit ${rc}, wanted 1 and \"${expect}\":\n${out}${err}\n")
  endif()
  file(REMOVE ${WORK}/out.json)
  execute_process(COMMAND ${TOOL} build ${input} ${WORK}/out.json RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(GLOB written ${WORK}/out.json*)
  if(NOT rc EQUAL 1 OR written OR NOT "${err}" MATCHES "${name}")
    string(APPEND failures "build ${name}: exit ${rc}, wrote \"${written}\":\n${out}${err}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
