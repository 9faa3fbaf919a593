// The identifiers of the program's resources and commands, shared by the code and the resource
// script.
#pragma once

// The application icon; the lowest-numbered icon is the one the shell shows for the file.
#define IDI_RATIOWISE 1

// The chart's actions, from its context menu and the window's shortcuts.
#define IDM_COPYCHART 40001
#define IDM_SAVECHART 40002
#define IDM_COPYTABLE 40003
// The sweet spots window, from the chart's context menu and its shortcut.
#define IDM_SWEETSPOTS 40004

// The main window's controls take ControlIdBase + their row in the layout; the options
// window's check boxes OptionBoxIdBase + 100 * column + their table index; the sweet spots
// window's controls SpotsIdBase + their row in its layout.
#define ControlIdBase 100
#define OptionBoxIdBase 1000
#define SpotsIdBase 2000
