# Fails when a source file includes a room of the engine layer that its own
# room may not use. Run as: cmake -DROOT=<tree> -P scripts/check_layering.cmake
#
#   core     uses nothing of the other rooms
#   system   core
#   spline   core
#   media    core, system, spline
#   desktop  every room (it implements the media and system interfaces)
#   platform root (the program's run): every room
#   game code (every other folder under src/): every room but desktop;
#   only src/app/ (the program itself) picks the desktop backend.
# The engine layer never includes game code.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "check_layering: pass -DROOT=<source tree>")
endif()

get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(allowed_core core)
set(allowed_system core system)
set(allowed_spline core spline)
set(allowed_media core system spline media)
set(allowed_desktop core system spline media desktop root)
set(allowed_root core system spline media desktop root)
set(allowed_game core system spline media root)
set(allowed_app core system spline media desktop root)
set(engine_rooms core system spline media desktop)

file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
set(faults 0)
foreach(rel IN LISTS sources)
  if(rel MATCHES "^src/platform/([a-z_]+)/")
    set(room ${CMAKE_MATCH_1})
  elseif(rel MATCHES "^src/platform/[^/]+$")
    set(room root)
  elseif(rel MATCHES "^src/app/")
    set(room app)
  else()
    set(room game)
  endif()
  if(NOT DEFINED allowed_${room})
    message(SEND_ERROR "${rel}: room '${room}' of the engine layer has no rule in check_layering.cmake")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS ${ROOT}/${rel} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(target ${CMAKE_MATCH_1})
    set(target_room "")
    if(target MATCHES "^platform/([a-z_]+)/")
      set(target_room ${CMAKE_MATCH_1})
    elseif(target MATCHES "^platform/[^/]+$")
      set(target_room root)
    elseif(target MATCHES "^(shared|track|trains|scene|presentation|content|services|menus)/")
      if(room IN_LIST engine_rooms OR room STREQUAL "root")
        message(SEND_ERROR "${rel} includes ${target}: the engine layer never uses game code")
        math(EXPR faults "${faults} + 1")
      endif()
      continue()
    else()
      continue()
    endif()
    if(NOT target_room IN_LIST allowed_${room})
      message(SEND_ERROR "${rel} includes ${target}: room '${room}' may use only ${allowed_${room}}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "check_layering: ${faults} include(s) run the wrong way")
endif()
list(LENGTH sources count)
message(STATUS "check_layering: ${count} files, every include runs the right way")
