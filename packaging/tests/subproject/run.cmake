# Builds the parent project (CMakeLists.txt here) twice with daytrigger's
# source tree inside it and installs each into a scratch prefix. With
# daytrigger's options as a part of another project leaves them, the
# parent's own program builds and runs with daytrigger::calendar, and no
# program of daytrigger's is built or seen, nothing of daytrigger's is
# installed and none of its tests comes along. With DAYTRIGGER_PROGRAMS
# and DAYTRIGGER_INSTALL on, every program of programs.list is there as
# daytrigger::NAME and is built, and the install holds the programs and
# the library.
#
#   cmake -DDAYTRIGGER_SOURCE=... -DWORK_DIR=... -DCXX=... -DJOBS=... -P run.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

file(STRINGS ${DAYTRIGGER_SOURCE}/programs/programs.list lines REGEX "^[^#]")
set(programs "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^[^ ]+" name "${line}")
  list(APPEND programs ${name})
endforeach()
list(LENGTH programs count)
if(count EQUAL 0)
  message(FATAL_ERROR "no program in programs.list")
endif()

# The files under a directory, relative to it.
function(files_under directory result)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${directory} ${directory}/*)
  list(SORT found)
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

# build NAME [OPTIONS...]: configures, builds everything and installs.
function(build name)
  set(tree ${WORK_DIR}/${name})
  string(REPLACE ";" "\\;" program_list "${programs}")
  run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${tree}/build -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
      -DDAYTRIGGER_SOURCE=${DAYTRIGGER_SOURCE} "-DPROGRAMS=${program_list}" -DCMAKE_INSTALL_PREFIX=${tree}/prefix
      ${ARGN})
  run(${CMAKE_COMMAND} --build ${tree}/build --parallel ${JOBS})
  run(${CMAKE_COMMAND} --install ${tree}/build)
  run(${tree}/build/weekday)
  file(STRINGS ${tree}/build/programs-seen.txt seen)
  set(seen "${seen}" PARENT_SCOPE)
endfunction()

# As daytrigger's options are left in another project.
build(defaults)
if(seen)
  message(FATAL_ERROR "programs of daytrigger's are there by default in the parent project: ${seen}")
endif()
foreach(program IN LISTS programs)
  file(GLOB_RECURSE built ${WORK_DIR}/defaults/build/${program})
  if(built)
    message(FATAL_ERROR "${program} was built by default in the parent project: ${built}")
  endif()
endforeach()
files_under(${WORK_DIR}/defaults/prefix installed)
if(NOT installed STREQUAL "bin/weekday")
  message(FATAL_ERROR "the parent project installed more than its own program: ${installed}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N --test-dir ${WORK_DIR}/defaults/build OUTPUT_VARIABLE listed)
if(NOT listed MATCHES "Total Tests: 1\n")
  message(FATAL_ERROR "daytrigger's tests came along into the parent project:\n${listed}")
endif()

# With the programs and the install asked for.
build(asked -DDAYTRIGGER_PROGRAMS=ON -DDAYTRIGGER_INSTALL=ON)
foreach(program IN LISTS programs)
  set(entry ${seen})
  list(FILTER entry INCLUDE REGEX "^${program} ")
  if(NOT entry)
    message(FATAL_ERROR "daytrigger::${program} is not there with DAYTRIGGER_PROGRAMS=ON")
  endif()
  string(REGEX REPLACE "^[^ ]+ " "" path "${entry}")
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "daytrigger::${program} was not built: ${path}")
  endif()
endforeach()
files_under(${WORK_DIR}/asked/prefix installed)
list(TRANSFORM programs PREPEND bin/ OUTPUT_VARIABLE installed_programs)
foreach(file bin/weekday include/daytrigger/calendar.hpp lib/libdaytrigger-calendar.a
        lib/cmake/daytrigger/daytriggerConfig.cmake lib/pkgconfig/daytrigger-calendar.pc ${installed_programs})
  if(NOT file IN_LIST installed)
    message(FATAL_ERROR "with DAYTRIGGER_INSTALL=ON, ${file} is not installed: ${installed}")
  endif()
endforeach()
list(JOIN programs ", " named)
message("as a part of another project: by default only daytrigger::calendar, nothing installed, no test; "
        "asked for, the programs (${named}) as daytrigger::NAME and the install")
