# Reproducible builds: two builds of one commit give the same programs and the same .deb files, wherever the
# source and the build trees are. The compilers write the trees' paths into __FILE__ and the debug
# information, and the debug information feeds the build ID that the stripped program keeps; so both trees
# are mapped to fixed names (the build tree's wins for a build tree inside the source tree: the last map that
# matches is used). The dates come from SOURCE_DATE_EPOCH (scripts/source-date-epoch.sh), which the manual
# pages and CPack read.
if(NOT MSVC)
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                      "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()
# moc's files include their headers by a path relative to the build tree, up and back down into the source
# tree, which the maps above cannot shorten; with the prefix they include them as the code does, from the
# source root.
set(CMAKE_AUTOMOC_PATH_PREFIX ON)
# rcc's resources carry each file's modification time from format 2 on (SOURCE_DATE_EPOCH's when set): the
# build tree's files' times, or the date of the commit the resources were last generated at, which an
# incremental build keeps from an older commit. Format 1 carries none; the tool reads no resource's time.
set(VK6_RCC_OPTIONS --format-version 1)
