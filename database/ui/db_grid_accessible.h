// What a screen reader sees of a data grid: a table named as the grid, with
// its column titles, row headers and cells as children, numbered as the
// table view numbers them in its focus and selection events (the corner
// first, then the titles, then each row: its header, then its cells).
//
// The cells know their place by row and column only. They never hold a
// persistent index of the model: each such index is another entry the model
// has to carry and take down one by one when the view lets go of the model,
// which, after a screen reader had read thousands of cells, made closing the
// grid's window take long. A column title offers its click ("Press"), which
// does what a click on it does.
#pragma once

class DbGrid;

// Makes the accessibility layer use the grid's own table for every DbGrid;
// once per process, before a grid's table is first asked for.
void InstallDbGridAccessible();
