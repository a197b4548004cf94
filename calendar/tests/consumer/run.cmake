# Installs the build tree into a scratch prefix, then builds and runs the
# consumer program against that prefix alone, twice: as a CMake project that
# finds the package, and with the compiler alone and pkg-config's flags; and
# the example of the library's manual page the same way; and once with
# daytrigger's source tree as a part of the outside project. Every installed
# file must be in the install manifest.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component dev)
file(STRINGS ${BUILD_DIR}/install_manifest_dev.txt manifest)
file(GLOB_RECURSE installed LIST_DIRECTORIES false ${prefix}/*)
foreach(file ${installed})
  if(NOT file IN_LIST manifest)
    message(FATAL_ERROR "installed but not in the install manifest: ${file}")
  endif()
endforeach()
foreach(file include/daytrigger/calendar.hpp lib/libdaytrigger-calendar.a lib/cmake/daytrigger/daytriggerConfig.cmake
        lib/pkgconfig/daytrigger-calendar.pc share/man/man3/daytrigger-calendar.3
        share/doc/daytrigger-dev/README.md)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "missing from the installed package: ${file}")
  endif()
endforeach()
set(toolchain "")
if(TOOLCHAIN_FILE)
  set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
endif()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G Ninja -DCMAKE_CXX_COMPILER=${CXX} ${toolchain}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${EMULATOR} ${WORK_DIR}/build/consumer)

# daytrigger's tree inside the outside project: the library builds, and
# none of daytrigger's tests, packaging or documentation checks come along.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/subproject -G Ninja -DCMAKE_CXX_COMPILER=${CXX} ${toolchain}
    -DDAYTRIGGER_SOURCE=${DAYTRIGGER_SOURCE} "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/subproject --target consumer)
run(${EMULATOR} ${WORK_DIR}/subproject/consumer)
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N --test-dir ${WORK_DIR}/subproject OUTPUT_VARIABLE listed)
if(NOT listed MATCHES "Total Tests: 0")
  message(FATAL_ERROR "daytrigger's tests came along into the outside project:\n${listed}")
endif()

set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs daytrigger-calendar OUTPUT_VARIABLE flags
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know daytrigger-calendar")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")
run(${CXX} -std=c++20 ${SOURCE_DIR}/main.cpp ${flags} ${link_flags} -o ${WORK_DIR}/consumer-pkg-config)
run(${EMULATOR} ${WORK_DIR}/consumer-pkg-config)

# The manual page's example: the first block between .EX and .EE.
file(READ ${MANUAL_PAGE} page)
string(FIND "${page}" ".EX\n" begin)
string(FIND "${page}" ".EE\n" end)
math(EXPR begin "${begin} + 4")
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${page}" ${begin} ${length} example)
string(REPLACE "\\e" "\\" example "${example}")
file(WRITE ${WORK_DIR}/example.cpp "${example}")
run(${CXX} -std=c++20 ${WORK_DIR}/example.cpp ${flags} ${link_flags} -o ${WORK_DIR}/example)
execute_process(COMMAND ${EMULATOR} ${WORK_DIR}/example OUTPUT_VARIABLE shown RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT shown STREQUAL "Friday\n")
  message(FATAL_ERROR "the manual page's example printed '${shown}' (status ${status})")
endif()
