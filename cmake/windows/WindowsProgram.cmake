# The Windows program folder: lorvane.exe linked statically (no console, only
# system DLLs), 7-Zip's console archiver from the toolkit, and help.pdf and
# unpack.exe as the Linux build made them (the same files for both systems).
# Beside it the zip a user downloads, holding the folder as "Lorvane".
set(LORVANE_TOOLKIT "" CACHE PATH "The Windows toolkit folder that cmake/windows/toolkit-cache.sh prints")
set(LORVANE_HOST_PROGRAM_DIR "" CACHE PATH "The Linux build's program folder, for help.pdf and unpack.exe")
if(NOT EXISTS ${LORVANE_TOOLKIT}/7za.exe OR NOT EXISTS ${LORVANE_HOST_PROGRAM_DIR}/unpack.exe)
  message(FATAL_ERROR "The Windows build needs LORVANE_TOOLKIT and LORVANE_HOST_PROGRAM_DIR; scripts/setup.sh test sets both")
endif()

set(LORVANE_SEVENZIP ${LORVANE_PROGRAM_DIR}/7za.exe)
set_target_properties(lorvane PROPERTIES WIN32_EXECUTABLE ON)
target_link_options(lorvane PRIVATE -s)

set(windows_files
  ${LORVANE_TOOLKIT}/7za.exe ${LORVANE_HOST_PROGRAM_DIR}/unpack.exe ${LORVANE_HOST_PROGRAM_DIR}/help.pdf)
set(folder_files)
foreach(file ${windows_files})
  get_filename_component(name ${file} NAME)
  list(APPEND folder_files ${LORVANE_PROGRAM_DIR}/${name})
endforeach()
add_custom_command(OUTPUT ${folder_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LORVANE_PROGRAM_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${windows_files} ${LORVANE_PROGRAM_DIR}
  DEPENDS ${windows_files}
  COMMENT "Copying 7za.exe, unpack.exe and help.pdf into the Windows program folder")

get_filename_component(zip ${LORVANE_PROGRAM_DIR}/../Lorvane-windows-x64.zip ABSOLUTE)
set(staging ${CMAKE_BINARY_DIR}/zip)
add_custom_command(OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${staging}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}/Lorvane
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:lorvane> ${folder_files} ${staging}/Lorvane
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
  COMMAND ${CMAKE_COMMAND} -E chdir ${staging} ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip Lorvane
  DEPENDS lorvane ${folder_files}
  COMMENT "Packing the Windows program folder into ${zip}"
  VERBATIM)
add_custom_target(windows_folder ALL DEPENDS ${zip})
