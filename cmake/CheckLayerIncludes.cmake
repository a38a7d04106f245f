# Run as `cmake -DLAYER=... -DALLOWED=a,b -DSOURCE_DIR=... -DSTAMP=... -P` while a layer's
# library is built: fails when a file of src/LAYER includes a folder of the project that
# is not the layer itself or one below it, so that an include running upward or across
# breaks the build at once.
cmake_policy(VERSION 3.25)
string(REPLACE "," ";" allowed "${ALLOWED}")
file(GLOB files ${SOURCE_DIR}/${LAYER}/*.h ${SOURCE_DIR}/${LAYER}/*.cc)
set(wrong "")
foreach(file ${files})
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" folder "${line}")
    if(NOT folder IN_LIST allowed)
      file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
      string(STRIP "${line}" line)
      string(APPEND wrong "\n  ${name}: ${line}")
    endif()
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "${LAYER}/ may include only ${ALLOWED}:${wrong}")
endif()
file(TOUCH ${STAMP})
