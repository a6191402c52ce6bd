# The page's program, cavedart.js and cavedart.wasm, beside the page's other files in build/web/page.
add_executable(cavedart_web web_main.cpp)
target_link_libraries(cavedart_web PRIVATE cavedart_flight_session cavedart_platform_web)
set_target_properties(cavedart_web PROPERTIES OUTPUT_NAME cavedart RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page)
cavedart_set_options(cavedart_web)
# Asyncify: the program's waits give the page back to the browser and resume where they were. An ES
# module whose default export the page's script starts with its side of the bridge: no globals. The
# memory grows as a long recording to replay needs it, as the native program's does.
target_link_options(cavedart_web PRIVATE -sASYNCIFY -sENVIRONMENT=web -sFILESYSTEM=0
                                         -sEXPORTED_RUNTIME_METHODS=ccall -sMODULARIZE -sEXPORT_ES6
                                         -sEXPORT_NAME=createProgram -sALLOW_MEMORY_GROWTH)
add_dependencies(cavedart_web cavedart_page_files)

# The service worker, with the names of every file of the page and a hash of their bytes, and the
# compressed copies beside the files.
set(page_dir ${CMAKE_BINARY_DIR}/page)
get_property(page_files GLOBAL PROPERTY cavedart_page_files)
set(page_names "")
set(compressed "")
foreach(file ${page_files} ${page_dir}/cavedart.js ${page_dir}/cavedart.wasm ${page_dir}/service_worker.js)
  get_filename_component(name ${file} NAME)
  if(NOT name STREQUAL "service_worker.js")
    list(APPEND page_names ${name})
  endif()
  if(NOT name MATCHES "\\.png$")
    list(APPEND compressed ${file}.gz ${file}.br)
  endif()
endforeach()
set(zipped_names ${page_names} service_worker.js)
string(REPLACE ";" "," page_names "${page_names}")
set(worker_source ${PROJECT_SOURCE_DIR}/hosts/web/page/service_worker.js)
add_custom_command(
  OUTPUT ${page_dir}/service_worker.js
  BYPRODUCTS ${compressed}
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${page_dir} -DFILES=${page_names} -DWORKER_SOURCE=${worker_source}
          -P ${PROJECT_SOURCE_DIR}/hosts/web/stamp_page.cmake
  DEPENDS cavedart_web ${page_files} ${worker_source} ${PROJECT_SOURCE_DIR}/hosts/web/stamp_page.cmake
  COMMENT "Stamping the page's service worker and compressing the page's files"
  VERBATIM)
add_custom_target(cavedart_page ALL DEPENDS ${page_dir}/service_worker.js)

# The page as a zip for web hosts, index.html at its root: the files the worker keeps and the worker,
# without the compressed copies, for a host compresses what it sends itself.
find_program(CAVEDART_PYTHON python3 REQUIRED)
set(page_zip ${CMAKE_BINARY_DIR}/cavedart-web-${PROJECT_VERSION}.zip)
add_custom_command(
  OUTPUT ${page_zip}
  COMMAND ${CAVEDART_PYTHON} ${PROJECT_SOURCE_DIR}/hosts/web/page_zip.py ${page_zip} ${CAVEDART_RELEASE_DATE}
          ${page_dir} ${zipped_names}
  DEPENDS ${page_dir}/service_worker.js ${PROJECT_SOURCE_DIR}/hosts/web/page_zip.py
  COMMENT "Zipping the page for web hosts"
  VERBATIM)
add_custom_target(cavedart_page_zip ALL DEPENDS ${page_zip})
