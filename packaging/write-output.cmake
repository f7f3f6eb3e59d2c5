# Runs the command after "--" and writes what it prints to OUTPUT; with GZIP=ON compressed by
# gzip -9n: the strongest level, and neither the name nor a time stamp in the header, so that the
# same input always gives the same bytes. When the command or gzip fails, no OUTPUT is left.
# Usage: cmake -DOUTPUT=FILE [-DGZIP=ON] -P write-output.cmake -- COMMAND [ARGUMENT...]

set(command)
set(separator_seen OFF)
math(EXPR last_argument "${CMAKE_ARGC} - 1")
foreach(index RANGE ${last_argument})
  if(separator_seen)
    list(APPEND command "${CMAKE_ARGV${index}}")
  elseif(CMAKE_ARGV${index} STREQUAL "--")
    set(separator_seen ON)
  endif()
endforeach()
if(NOT OUTPUT OR NOT command)
  message(FATAL_ERROR "usage: cmake -DOUTPUT=FILE [-DGZIP=ON] -P write-output.cmake -- COMMAND...")
endif()

get_filename_component(directory "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${directory}")
set(compress)
if(GZIP)
  set(compress COMMAND gzip -9n)
endif()
execute_process(COMMAND ${command} ${compress} OUTPUT_FILE "${OUTPUT}.part" RESULTS_VARIABLE results)
foreach(result IN LISTS results)
  if(NOT result EQUAL 0)
    file(REMOVE "${OUTPUT}.part")
    list(JOIN command " " command_line)
    message(FATAL_ERROR "${OUTPUT}: \"${command_line}\" or gzip failed (exit statuses ${results})")
  endif()
endforeach()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
