# The platform-neutral core, shared by the Linux and the Windows build.
set(UNPACK_CORE_SOURCES
  core/ArchiveLayout.cpp
  core/CommandLine.cpp
  core/DigestCheck.cpp
  core/EntryNames.cpp
  core/Extraction.cpp
  core/LinkCheck.cpp
  core/MoveIntoPlace.cpp
  core/Path.cpp
  core/RunUnpack.cpp
  core/SeriesCheck.cpp
  core/Staging.cpp
  core/StagingFolder.cpp
  core/TerminalUi.cpp
  core/Text.cpp
  core/VolumeStream.cpp)
list(TRANSFORM UNPACK_CORE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
