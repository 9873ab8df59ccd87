# The tool's English translations: one Qt Linguist source per part, each with the folders lupdate reads.
# `cmake --build build --target vk6_lupdate` brings the .ts files up to date with the code; the translations
# test fails while a text has no English.
find_package(Qt6 6.4 REQUIRED COMPONENTS LinguistTools)

set(VK6_TRANSLATION_NAMES writer_en window_en)
set(VK6_writer_en_FOLDERS services writer cli)
set(VK6_window_en_FOLDERS app ports widgets)

# lupdate's options, shared by the update target and the check: no line numbers, so that an edit elsewhere
# in a file does not churn the .ts; headers found from the source root as the code includes them, so that
# tr() in a member function defined outside its class gets the class as its context.
set(VK6_LUPDATE_OPTIONS -locations none -no-obsolete -extensions cpp,h -source-language ja -target-language en
                        -I ${PROJECT_SOURCE_DIR})

function(vk6_translation_folders name out)
  set(folders)
  foreach(folder ${VK6_${name}_FOLDERS})
    list(APPEND folders ${PROJECT_SOURCE_DIR}/${folder})
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# The .qm files, built from the .ts sources into the build tree; the list lands in `out`.
function(vk6_release_translations out)
  set(qm_files)
  foreach(name ${VK6_TRANSLATION_NAMES})
    set(ts ${PROJECT_SOURCE_DIR}/translations/${name}.ts)
    set(qm ${CMAKE_CURRENT_BINARY_DIR}/${name}.qm)
    add_custom_command(
      OUTPUT ${qm}
      COMMAND Qt6::lrelease -silent ${ts} -qm ${qm}
      DEPENDS ${ts}
      COMMENT "Building the ${name} translation")
    set_source_files_properties(${qm} PROPERTIES QT_RESOURCE_ALIAS ${name}.qm)
    list(APPEND qm_files ${qm})
  endforeach()
  set(${out} ${qm_files} PARENT_SCOPE)
endfunction()

function(vk6_add_lupdate_target)
  set(commands)
  foreach(name ${VK6_TRANSLATION_NAMES})
    vk6_translation_folders(${name} folders)
    list(APPEND commands COMMAND Qt6::lupdate ${VK6_LUPDATE_OPTIONS} ${folders}
         -ts ${PROJECT_SOURCE_DIR}/translations/${name}.ts)
  endforeach()
  add_custom_target(vk6_lupdate ${commands} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    COMMENT "Updating the translation sources from the code" VERBATIM)
endfunction()
