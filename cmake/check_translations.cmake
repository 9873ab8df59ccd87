# Fails when a source text of the code has no finished translation in its .ts file, or a text of the .ts is
# no longer found in the code. Runs lupdate on a copy,
# so the tree is left alone. Called as a test:
#   cmake -DLUPDATE=... -DTS=... -DFOLDERS=a;b -DWORK=dir -DOPTIONS=... -P check_translations.cmake
get_filename_component(name ${TS} NAME)
file(MAKE_DIRECTORY ${WORK})
set(copy ${WORK}/${name})
file(COPY_FILE ${TS} ${copy})
execute_process(COMMAND ${LUPDATE} ${OPTIONS} ${FOLDERS} -ts ${copy}
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
message(STATUS "lupdate: ${report}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lupdate failed on ${name}")
endif()
if(report MATCHES "Cannot invoke tr|Qualifying with unknown namespace|Discarding unconsumed")
  message(FATAL_ERROR "lupdate could not read every text of ${name}: see its report above")
endif()

# Every text of the .ts must still be found in the code: a text lupdate no longer sees (a wrapper it cannot
# read, say) would be dropped by the next vk6_lupdate and lose its English.
file(READ ${TS} original)
file(READ ${copy} xml)
string(REGEX MATCHALL "<source>[^<]*</source>" before "${original}")
string(REGEX MATCHALL "<source>[^<]*</source>" after "${xml}")
list(REMOVE_DUPLICATES before)
list(REMOVE_ITEM before ${after})
list(LENGTH before lost)
if(lost GREATER 0)
  foreach(entry ${before})
    message("  not found in the code: ${entry}")
  endforeach()
  message(FATAL_ERROR "${name}: ${lost} text(s) of the .ts that lupdate no longer finds in the code")
endif()

# Every message whose translation is unfinished or empty, with its source text.
string(REGEX MATCHALL "<source>[^<]*</source>[^<]*(<comment>[^<]*</comment>[^<]*)?<translation type=\"unfinished\"[^>]*>[^<]*</translation>" missing "${xml}")
string(REGEX MATCHALL "<source>[^<]*</source>[^<]*(<comment>[^<]*</comment>[^<]*)?<translation>[ \t\r\n]*</translation>" empty "${xml}")
list(APPEND missing ${empty})
list(LENGTH missing count)
if(count GREATER 0)
  foreach(entry ${missing})
    string(REGEX REPLACE "^<source>([^<]*)</source>.*" "\\1" text "${entry}")
    message("  no English: ${text}")
  endforeach()
  message(FATAL_ERROR "${name}: ${count} text(s) without a translation; run the vk6_lupdate target and translate them")
endif()
string(REGEX MATCHALL "<message" messages "${xml}")
list(LENGTH messages total)
message(STATUS "${name}: all ${total} texts translated")
