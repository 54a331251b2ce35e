# Compile policy shared by every target of the project.
add_library(lorvane_policy INTERFACE)
target_compile_features(lorvane_policy INTERFACE cxx_std_20)
target_compile_options(lorvane_policy INTERFACE -Wall -Wextra -Wpedantic -Werror)
# Every byte-to-text conversion is explicit: the program handles Windows-1251 bytes.
target_compile_definitions(lorvane_policy INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER)
# On Windows every program links the C++ runtime and Qt in, needing only system DLLs.
if(WIN32)
  target_link_options(lorvane_policy INTERFACE -static)
  target_compile_definitions(lorvane_policy INTERFACE UNICODE _UNICODE NOMINMAX)
endif()
