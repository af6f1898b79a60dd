// class_a/oodb_persistence/CPrstNames.cpp
#include "class_a/oodb_persistence/CPrstNames.h"

namespace qel {

// Function-local statics: made once, by the first caller, even when threads race.
#define QEL_PRST_NAME(accessor, text)                                                            \
    const std::string& CPrstNames::accessor() {                                                 \
        static const std::string value(text);                                                   \
        return value;                                                                           \
    }

QEL_PRST_NAME(link2Many, "CPrstLink2Many")
QEL_PRST_NAME(link2OrderedMany, "CPrstLink2OrderedMany")
QEL_PRST_NAME(linkByName, "CPrstLinkByName")
QEL_PRST_NAME(biLinkMany2Many, "CPrstBiLinkMany2Many")
QEL_PRST_NAME(biLink2OrderedMany, "CPrstBiLink2OrderedMany")
QEL_PRST_NAME(srcAttrRef, "SRC_ATTR_REF")
QEL_PRST_NAME(destAttrRef, "DEST_ATTR_REF")
QEL_PRST_NAME(srcAttrName, "SRC_ATTR_NAME")
QEL_PRST_NAME(destAttrName, "DEST_ATTR_NAME")
QEL_PRST_NAME(destNameKey, "DEST_NAME_KEY")
QEL_PRST_NAME(destSeqKey, "DEST_SEQ_KEY")
QEL_PRST_NAME(destExtSeqKey, "DEST_EXT_SEQ_KEY")
QEL_PRST_NAME(biSrcRef, "BI_SRC_REF")
QEL_PRST_NAME(biDestRef, "BI_DEST_REF")
QEL_PRST_NAME(genericAll, "generic.all")
QEL_PRST_NAME(genericCount, "generic.count")
QEL_PRST_NAME(link2ManySrcRefName, "link2many.src.ref_name")
QEL_PRST_NAME(biLinkSrcRefName, "bilink.src.ref_name")
QEL_PRST_NAME(biLinkDestRefName, "bilink.dest.ref_name")
QEL_PRST_NAME(clSuffix, "_CL")
QEL_PRST_NAME(scSuffix, "_SC")
QEL_PRST_NAME(undefined, "undefined")
QEL_PRST_NAME(indent, "  ")

#undef QEL_PRST_NAME

} // namespace qel
