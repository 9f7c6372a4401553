# Configures and builds the native tree once more without the sanitizers
# (valgrind cannot run sanitized programs), then runs every test program that
# this tree's ctest lists under valgrind: any invalid access, any use of an
# uninitialised value and any definite or indirect leak fails the run.
# Variables: SOURCE_DIR, BUILD_DIR, C_COMPILER, CXX_COMPILER, VALGRIND.

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()

cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -DDATA_SANITIZE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    # This valgrind reads DWARF up to version 4.
    -DCMAKE_C_FLAGS=-gdwarf-4 -DCMAKE_CXX_FLAGS=-gdwarf-4)
run(${CMAKE_COMMAND} --build ${BUILD_DIR} -j ${jobs})

execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD_DIR} --show-only=json-v1
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest cannot list the tests of ${BUILD_DIR}")
endif()

set(logs ${BUILD_DIR}/valgrind-logs)
file(REMOVE_RECURSE ${logs})
file(MAKE_DIRECTORY ${logs})
string(JSON count LENGTH "${listing}" tests)
set(ran 0)
set(failed "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${listing}" tests ${i} name)
  string(JSON argc ERROR_VARIABLE none LENGTH "${listing}" tests ${i} command)
  if(none OR argc EQUAL 0)
    continue()
  endif()
  string(JSON program GET "${listing}" tests ${i} command 0)
  # Only the programs this tree built; scripts and system tools are not ours to check.
  string(FIND "${program}" "${BUILD_DIR}/" at)
  if(NOT at EQUAL 0)
    continue()
  endif()
  set(command "")
  math(EXPR lastArg "${argc} - 1")
  foreach(a RANGE ${lastArg})
    string(JSON arg GET "${listing}" tests ${i} command ${a})
    list(APPEND command "${arg}")
  endforeach()
  set(directory ${BUILD_DIR})
  set(environment "")
  string(JSON propc ERROR_VARIABLE none LENGTH "${listing}" tests ${i} properties)
  if(NOT none AND propc GREATER 0)
    math(EXPR lastProp "${propc} - 1")
    foreach(p RANGE ${lastProp})
      string(JSON key GET "${listing}" tests ${i} properties ${p} name)
      if(key STREQUAL "WORKING_DIRECTORY")
        string(JSON directory GET "${listing}" tests ${i} properties ${p} value)
      elseif(key STREQUAL "ENVIRONMENT")
        string(JSON envc LENGTH "${listing}" tests ${i} properties ${p} value)
        math(EXPR lastEnv "${envc} - 1")
        foreach(e RANGE ${lastEnv})
          string(JSON setting GET "${listing}" tests ${i} properties ${p} value ${e})
          list(APPEND environment "${setting}")
        endforeach()
      endif()
    endforeach()
  endif()
  message(STATUS "valgrind: ${name}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${environment}
            ${VALGRIND} --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect
            --show-leak-kinds=definite,indirect --log-file=${logs}/${name}.log ${command}
    WORKING_DIRECTORY ${directory}
    OUTPUT_FILE ${logs}/${name}.out ERROR_FILE ${logs}/${name}.out
    RESULT_VARIABLE rc)
  math(EXPR ran "${ran} + 1")
  if(NOT rc EQUAL 0)
    file(READ ${logs}/${name}.log log)
    file(READ ${logs}/${name}.out out)
    message("---- ${name} failed (${rc}) under valgrind\n${out}\n${log}")
    list(APPEND failed ${name})
  endif()
endforeach()

if(ran EQUAL 0)
  message(FATAL_ERROR "no test program found to run under valgrind")
endif()
if(failed)
  message(FATAL_ERROR "failed under valgrind: ${failed}")
endif()
message(STATUS "${ran} test programs clean under valgrind")
