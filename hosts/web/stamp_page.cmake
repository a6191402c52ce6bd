# Run as a script once every file of the page is in PAGE_DIR: checks that the page asks for every
# script at once; writes the service worker from WORKER_SOURCE with the page's files (FILES,
# comma-separated) and a version that is a hash of their bytes, so that a page that changed in any
# byte is a new cache; then a gzip- and a brotli-compressed copy beside each file but the images, for
# hosts that serve those.
string(REPLACE "," ";" files "${FILES}")

# Every script a script of the page imports is asked for with the page (a preload in index.html): one
# that is not comes only after the script that names it has come, a round trip later.
file(READ "${PAGE_DIR}/index.html" page)
foreach(name IN LISTS files)
  if(NOT name MATCHES "\\.js$")
    continue()
  endif()
  file(STRINGS "${PAGE_DIR}/${name}" imports REGEX "import.*'\\./[a-z_]+\\.js'")
  foreach(line IN LISTS imports)
    string(REGEX MATCH "'\\./([a-z_]+\\.js)'" quoted "${line}")
    string(FIND "${page}" "<link rel=\"modulepreload\" href=\"${CMAKE_MATCH_1}\">" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${name} imports ${CMAKE_MATCH_1}, which index.html does not preload: add "
                          "<link rel=\"modulepreload\" href=\"${CMAKE_MATCH_1}\"> to its head")
    endif()
  endforeach()
endforeach()

set(digests "")
foreach(name IN LISTS files)
  file(SHA256 "${PAGE_DIR}/${name}" digest)
  string(APPEND digests "${name} ${digest}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 PAGE_VERSION)
list(JOIN files " " PAGE_FILES)
configure_file("${WORKER_SOURCE}" "${PAGE_DIR}/service_worker.js" @ONLY)

foreach(name IN LISTS files ITEMS service_worker.js)
  if(name MATCHES "\\.png$")
    continue()  # compressed already
  endif()
  foreach(tool "gzip;-9;-n;-k;-f" "brotli;-q;11;-k;-f")
    execute_process(COMMAND ${tool} "${name}" WORKING_DIRECTORY "${PAGE_DIR}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${tool} ${name} failed")
    endif()
  endforeach()
endforeach()
