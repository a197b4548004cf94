# Run at install time, before anything is installed: notes every directory
# that the install is about to make (a destination of an install rule, or
# a directory above one, that is not there yet), in
# install_directories.txt beside install_manifest.txt (with a component's
# name after an underscore, as the manifest of an install of one component
# has), so that an uninstall can remove again what the install made and
# nothing else (scripts/uninstall). Like the manifest, it names them
# without DESTDIR.
# The destinations are read from the install scripts
# that CMake generated, so no list of them is kept by hand. Directories
# noted by an earlier install stay noted.
#
# Needs DAYTRIGGER_BINARY_DIR, the build tree's top.
cmake_policy(PUSH)
cmake_policy(SET CMP0009 NEW)  # no link is followed down the build tree
set(noted "${DAYTRIGGER_BINARY_DIR}/install_directories.txt")
if(CMAKE_INSTALL_COMPONENT)
  set(noted "${DAYTRIGGER_BINARY_DIR}/install_directories_${CMAKE_INSTALL_COMPONENT}.txt")
endif()
# What an earlier install under the same prefix made.
set(directories "")
if(EXISTS "${noted}")
  file(STRINGS "${noted}" earlier)
  foreach(directory IN LISTS earlier)
    string(FIND "${directory}/" "${CMAKE_INSTALL_PREFIX}/" below)
    string(FIND "${CMAKE_INSTALL_PREFIX}/" "${directory}/" above)
    if(below EQUAL 0 OR above EQUAL 0)
      list(APPEND directories "${directory}")
    endif()
  endforeach()
endif()
file(GLOB_RECURSE scripts "${DAYTRIGGER_BINARY_DIR}/cmake_install.cmake")
foreach(script IN LISTS scripts)
  file(STRINGS "${script}" rules REGEX "file\\(INSTALL DESTINATION \"")
  foreach(rule IN LISTS rules)
    string(REGEX MATCH "DESTINATION \"([^\"]*)\"" ignored "${rule}")
    string(CONFIGURE "${CMAKE_MATCH_1}" directory)
    # Up to the first directory that is there.
    while(NOT IS_DIRECTORY "$ENV{DESTDIR}${directory}" AND NOT directory STREQUAL "/" AND NOT directory STREQUAL "")
      list(APPEND directories "${directory}")
      get_filename_component(directory "${directory}" DIRECTORY)
    endwhile()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES directories)
list(SORT directories)
list(JOIN directories "\n" text)
file(WRITE "${noted}" "${text}\n")
cmake_policy(POP)
