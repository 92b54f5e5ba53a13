# Puts a cross-built washi.exe where `washi export --windows` looks for it,
# stripped of its symbols when the mingw strip is at hand, or removes an
# earlier copy when there is none any more:
#   cmake -DSOURCE=EXE -DDESTINATION=FILE [-DSTRIP=TOOL] -P take_windows_player.cmake
if(NOT EXISTS "${SOURCE}")
  file(REMOVE "${DESTINATION}")
  return()
endif()
if(EXISTS "${DESTINATION}" AND NOT "${SOURCE}" IS_NEWER_THAN "${DESTINATION}")
  return()
endif()
get_filename_component(folder "${DESTINATION}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
if(STRIP)
  execute_process(COMMAND "${STRIP}" -o "${DESTINATION}.new" "${SOURCE}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${STRIP} could not strip ${SOURCE}")
  endif()
else()
  file(COPY_FILE "${SOURCE}" "${DESTINATION}.new")
endif()
file(RENAME "${DESTINATION}.new" "${DESTINATION}")
