// Layout kinds by file extension, and the data-field text that the designer
// is handed.
//
//   kind  extension  caption
//   0     vxb        "Framsida"
//   1     vxc        "Baksida"
//   2     vxm        "Mall"
//   3     vxl        "Lista"
//   4     vxe        "Etikett"
//   -1    any other  ""
#pragma once

#include <QString>

// The ";"-separated list of the five kinds' extensions.
inline constexpr char kDefaultLayoutTypes[] = "vxb;vxc;vxm;vxl;vxe";

// The kind of a file name (its extension) or of a bare extension, compared
// without regard to case; -1 for anything else.
int LayoutKindFromExt(const QString &nameOrExt);
// The caption of that kind; empty for anything else.
QString LayoutKindCaption(const QString &nameOrExt);

// The designer's data-field text of a tagged record whose keys are field
// names and whose values are their captions: one line "caption=name" per
// field, each ended by CR LF, in the record's order. Built as a tagged
// record itself, so two fields with the same caption give one line (at the
// place of the first, naming the last field) and an empty field name no line.
QString JoinFieldList(const QString &fields);
