# Runs a program over a table of command-line cases, for the -P test
# scripts. Each case is arguments (separated by ",") | exit status |
# standard output | standard error, the outputs regular expressions over the
# whole text ("" = nothing). ENV is given to `cmake -E env` before the
# program. Every case that does not hold is an error naming it; FAILURES
# gets how many did not.
#
#   check_command_cases(NAME veskgame PROGRAM path ENV --unset=DISPLAY CASES ${cases} FAILURES failures)
function(check_command_cases)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;PROGRAM;FAILURES" "ENV;CASES")
  set(failures 0)
  foreach(case IN LISTS arg_CASES)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 arguments)
    list(GET fields 1 want_status)
    list(GET fields 2 want_out)
    list(GET fields 3 want_err)
    string(REPLACE "," ";" arguments "${arguments}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${arg_ENV} ${arg_PROGRAM} ${arguments}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
    set(problem "")
    if(NOT status STREQUAL want_status)
      string(APPEND problem " status ${status}, not ${want_status};")
    endif()
    if(want_out STREQUAL "" AND NOT out STREQUAL "" OR NOT want_out STREQUAL "" AND NOT out MATCHES "${want_out}")
      string(APPEND problem " standard output:\n${out};")
    endif()
    if(want_err STREQUAL "" AND NOT err STREQUAL "" OR NOT want_err STREQUAL "" AND NOT err MATCHES "${want_err}")
      string(APPEND problem " standard error:\n${err};")
    endif()
    if(problem)
      message(SEND_ERROR "${arg_NAME} ${arguments}:${problem}")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
  set(${arg_FAILURES} ${failures} PARENT_SCOPE)
endfunction()
