# Fails the build when a file of one layer of app/ includes a header of a layer above it,
# or reaches another folder by a relative path (which would slip past the check). Every
# layer shares the source tree as its include root, so the compiler alone would find an
# upward include. Run by the build before the layer is compiled (app/CMakeLists.txt):
#   cmake -DLAYER=<folder> -DLAYERS=<every layer, lowest first, comma-separated>
#         -DLAYER_DIR=<the folder's path> -DSTAMP=<file written when all is well>
#         -P layer_includes_check.cmake
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" layers "${LAYERS}")
list(FIND layers ${LAYER} position)
math(EXPR count "${position} + 1")
list(SUBLIST layers 0 ${count} allowed)

file(GLOB files ${LAYER_DIR}/*.cpp ${LAYER_DIR}/*.h)
set(faults "")
foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1"
               header "${line}")
        set(fault "")
        if(header MATCHES "(^|/)\\.\\.(/|$)")
            set(fault "reaches outside its folder by a relative path")
        elseif(header MATCHES "^app/")
            string(REGEX MATCH "^app/([^/]+)/" folder_path "${header}")
            if(NOT folder_path OR NOT CMAKE_MATCH_1 IN_LIST allowed)
                set(fault "is not in ${LAYER} or a layer below it")
            endif()
        endif()
        if(fault)
            file(RELATIVE_PATH shown ${LAYER_DIR}/../.. ${file})
            list(APPEND faults "${shown}: #include \"${header}\" ${fault}")
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    list(JOIN layers ", " order)
    list(JOIN allowed ", " reachable)
    message(FATAL_ERROR "An include runs up a layer of app/ (lowest first: ${order}); "
            "${LAYER} may include only ${reachable}:\n  ${text}")
endif()
file(TOUCH ${STAMP})
