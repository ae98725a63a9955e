# Runs a benchmark with a TMPDIR naming a missing folder: it must end with status 1 and the line
# saying why, not run on or end some other way.
#   cmake -DBENCH=<program> -DNAME=<benchmark> -P ExpectNoTemporaryFolder.cmake
execute_process(COMMAND ${BENCH} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "${NAME} ended with '${status}', not 1\n${err}")
endif()
if(NOT err MATCHES "${NAME}: no temporary folder to write into \\(TMPDIR is [^\n]*no-such-folder\\)")
  message(FATAL_ERROR "${NAME} did not say why it stopped:\n${err}")
endif()
