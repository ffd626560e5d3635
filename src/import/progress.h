#pragma once
// What the archive reader needs of the progress window: the status line it writes table and
// view names to, the status line the table merge writes its record texts to, and a way to let
// queued window messages run between sections (that is where Cancel gets pressed).
#include "db/ext_recordset.h"  // IStatusSink

class IImportProgress : public IStatusSink {
public:
    // SetStatus (from IStatusSink): shows the text in the status line at once.

    // The line the table merge writes "Inserting Record [n]..." to. The window has a second
    // line for it; a progress that has only one answers itself.
    virtual IStatusSink* MergeStatusLine() { return this; }

    // Runs every window message that is queued, then returns.
    virtual void PumpMessages() = 0;
};

// The process-wide cancel flag of an import pass: Cancel stores kImportCancel; the reader polls
// it between sections through the pointer it was given, and the pass resets it.
constexpr int kImportCancel = 2;
extern int g_nImportCancel;
