cmake_minimum_required(VERSION 3.25)
# The game configures, as `make run` configures it, where none of the tests'
# and benchmarks' libraries and tools can be found.
# -DSOURCE=the source folder -DWORK=a scratch build folder -DGENERATOR -DCXX
set(TEST_ONLY GTest benchmark yaml-cpp Python3 Python)
set(disabled)
foreach(package ${TEST_ONLY})
  list(APPEND disabled -DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON)
endforeach()
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
                        -DVESK_GUI=ON -DVESK_TESTS=OFF -DVESK_BENCH=OFF ${disabled}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the game does not configure without ${TEST_ONLY}:\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
