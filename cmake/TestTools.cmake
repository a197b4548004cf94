# The groups of heavier tests and the outside tools each needs, every tool
# found once, here. A group is on by default (scripts/test runs them all);
# one whose tool is missing stops the configuration with the command that
# installs it. DAYTRIGGER_UNIT_TESTS_ONLY switches every group off.
include(CMakeDependentOption)
cmake_dependent_option(DAYTRIGGER_TERMINAL_TESTS
                       "Tests in real terminals (tmux), end to end, with faked dates and a second emulator" ON
                       "DAYTRIGGER_SYSTEM_TESTS" OFF)
cmake_dependent_option(DAYTRIGGER_MANUAL_PAGE_TESTS
                       "Lint and render the manual pages; every calendar routine in its page, the README and the consumer"
                       ON "DAYTRIGGER_SYSTEM_TESTS" OFF)
cmake_dependent_option(DAYTRIGGER_PACKAGE_TESTS
                       "Build, lint and install the Debian packages and the installed library" ON
                       "DAYTRIGGER_SYSTEM_TESTS" OFF)
# What valgrind, the static analysis and the booted system read is not a
# sanitized build: these groups are left out of one (and so are the Debian
# packages, which are built from the sources as they stand).
cmake_dependent_option(DAYTRIGGER_SYSTEMD_TESTS
                       "The packaged units and job scripts under systemd, booted in a Debian root (as root)" ON
                       "DAYTRIGGER_SYSTEM_TESTS;NOT DAYTRIGGER_SANITIZE" OFF)
cmake_dependent_option(DAYTRIGGER_MEMCHECK_TESTS "Whole runs under valgrind's memcheck" ON
                       "DAYTRIGGER_SYSTEM_TESTS;NOT DAYTRIGGER_SANITIZE" OFF)
cmake_dependent_option(DAYTRIGGER_STATIC_ANALYSIS_TESTS "clang-format, clang-tidy and cppcheck over the sources" ON
                       "DAYTRIGGER_SYSTEM_TESTS;NOT DAYTRIGGER_SANITIZE" OFF)

# The heaviest tests (static analysis, the package builds) each take this
# many of ctest's processors (PROCESSORS) and run no more jobs than that
# themselves (DAYTRIGGER_JOBS in their environment): half of the job count,
# at most four, so that the many short tests keep running beside them.
math(EXPR DAYTRIGGER_HEAVY_TEST_JOBS "(${DAYTRIGGER_JOB_COUNT} + 1) / 2")
if(DAYTRIGGER_HEAVY_TEST_JOBS GREATER 4)
  set(DAYTRIGGER_HEAVY_TEST_JOBS 4)
endif()
function(daytrigger_heavy_test name)
  set_tests_properties(${name} PROPERTIES PROCESSORS ${DAYTRIGGER_HEAVY_TEST_JOBS}
                                          ENVIRONMENT DAYTRIGGER_JOBS=${DAYTRIGGER_HEAVY_TEST_JOBS})
endfunction()

# daytrigger_tool(VARIABLE GROUP PROGRAM|LIBRARY NAME DEBIAN_PACKAGE [PATHS...]), for the
# group switched on by DAYTRIGGER_<GROUP>_TESTS.
function(daytrigger_tool variable group kind name package)
  if(NOT DAYTRIGGER_${group}_TESTS)
    return()
  endif()
  if(kind STREQUAL LIBRARY)
    find_library(${variable} NAMES ${name} PATH_SUFFIXES faketime)
  elseif(ARGN)
    find_program(${variable} ${name} PATHS ${ARGN} NO_DEFAULT_PATH)
  else()
    find_program(${variable} ${name})
  endif()
  if(NOT ${variable})
    string(TOLOWER "${group}" what)
    string(REPLACE "_" " " what "${what}")
    message(FATAL_ERROR "The ${what} tests need ${name} (Debian package ${package}). Install what the suite needs "
                        "with: scripts/install-deps test (or: apt-get install ${package}); or leave these tests "
                        "out with -DDAYTRIGGER_${group}_TESTS=OFF.")
  endif()
endfunction()

daytrigger_tool(DAYTRIGGER_TMUX TERMINAL PROGRAM tmux tmux)
daytrigger_tool(DAYTRIGGER_FAKETIME TERMINAL LIBRARY libfaketime.so.1 faketime)
daytrigger_tool(DAYTRIGGER_STRACE TERMINAL PROGRAM strace strace)
# Debian's python3-pyte, run by Debian's own python3.
daytrigger_tool(DAYTRIGGER_PYTHON TERMINAL PROGRAM python3 python3-pyte /usr/bin)
daytrigger_tool(DAYTRIGGER_MANDOC MANUAL_PAGE PROGRAM mandoc mandoc)
daytrigger_tool(DAYTRIGGER_MAN MANUAL_PAGE PROGRAM man man-db)
# The calendar routines' check reads the library's header with clang.
daytrigger_tool(DAYTRIGGER_CLANGXX MANUAL_PAGE PROGRAM clang++ clang)
daytrigger_tool(DAYTRIGGER_PKG_CONFIG PACKAGE PROGRAM pkg-config pkgconf)
daytrigger_tool(DAYTRIGGER_DPKG_BUILDPACKAGE PACKAGE PROGRAM dpkg-buildpackage dpkg-dev)
daytrigger_tool(DAYTRIGGER_LINTIAN PACKAGE PROGRAM lintian lintian)
daytrigger_tool(DAYTRIGGER_SYSTEMD_ANALYZE PACKAGE PROGRAM systemd-analyze systemd)
daytrigger_tool(DAYTRIGGER_MMDEBSTRAP SYSTEMD PROGRAM mmdebstrap mmdebstrap)
daytrigger_tool(DAYTRIGGER_SYSTEMD_NSPAWN SYSTEMD PROGRAM systemd-nspawn systemd-container)
daytrigger_tool(DAYTRIGGER_VALGRIND MEMCHECK PROGRAM valgrind valgrind)
daytrigger_tool(DAYTRIGGER_CLANG_FORMAT STATIC_ANALYSIS PROGRAM clang-format clang-format)
daytrigger_tool(DAYTRIGGER_CLANG_TIDY STATIC_ANALYSIS PROGRAM run-clang-tidy clang-tidy)
daytrigger_tool(DAYTRIGGER_CPPCHECK STATIC_ANALYSIS PROGRAM cppcheck cppcheck)
