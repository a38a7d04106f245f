# Run as `cmake -DFILES=a.cc,b.h -DSTAMP=... -P` before a layer's library is built: fails
# when a file includes a path that climbs with ".." or starts at "/". Every other path
# is looked for beside the file or in the layer's include root, which holds only the
# layers it may include; such a path could reach any folder past the root.
cmake_policy(VERSION 3.25)
string(REPLACE "," ";" files "${FILES}")
set(wrong "")
foreach(file ${files})
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](/|[^\">]*\\.\\.)")
  foreach(line ${includes})
    string(STRIP "${line}" line)
    string(APPEND wrong "\n  ${file}: ${line}")
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "An include may name a path only from a layer's folder down:${wrong}")
endif()
file(TOUCH ${STAMP})
