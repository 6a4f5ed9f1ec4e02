cmake_minimum_required(VERSION 3.25)
# Runs a validator (COMMAND, a list) and fails on a non-zero status or on any
# remark: both validators print nothing but their verdict on a clean file.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX REPLACE "[^\n]*Validation was successful\\.[^\n]*" "" remarks "${out}${err}")
string(STRIP "${remarks}" remarks)
if(NOT status EQUAL 0 OR NOT remarks STREQUAL "")
  message(FATAL_ERROR "${COMMAND}: status ${status}\n${out}${err}")
endif()
