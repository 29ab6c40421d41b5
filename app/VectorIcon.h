#pragma once

#include <QIcon>
#include <QStringList>

// An icon drawn at the size and pixel ratio it is shown at, so that it stays
// sharp on a scaled screen. sources are drawings (.svg) and bitmaps of the
// same picture: a size that one of them has exactly is shown from that one
// (the first listed wins, so a hand-drawn bitmap listed first keeps its
// pixel-exact look at scale 1); any other size is drawn from the largest
// drawing not larger than it, or the smallest one.
QIcon VectorIcon(const QStringList& sources);

// A toolbar button's picture: toolbar/NAME.png at scale 1, else the drawing.
QIcon ToolbarIcon(const QString& strName);
// The program's icon and the document windows' icon.
QIcon ProgramIcon();
QIcon DocumentIcon();
