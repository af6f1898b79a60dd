# Writes the schema scripts of a folder into one C++ source:
# cmake -DOUTPUT=<file> -DFOLDER=<folder of *.sql> -P EmbedSchema.cmake
file(GLOB SCRIPTS ${FOLDER}/*.sql)
list(SORT SCRIPTS)
set(body "")
foreach(script IN LISTS SCRIPTS)
  get_filename_component(name ${script} NAME)
  file(READ ${script} text)
  string(FIND "${text}" ")qelschema\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${script} holds the text delimiter of the generated source")
  endif()
  string(APPEND body "        {\"${name}\", R\"qelschema(${text})qelschema\"},\n")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from host/db/schema by EmbedSchema.cmake; edit the scripts, not this file.
#include \"host/db/CFbSchema.h\"

namespace qel::host {

const std::vector<CFbSchema::Script>& CFbSchema::scripts() {
    static const std::vector<Script> scripts = {
${body}    };
    return scripts;
}

} // namespace qel::host
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
