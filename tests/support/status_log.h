#pragma once
// Keeps every status text a merge shows, in order.
#include "db/ext_recordset.h"

#include <string>
#include <vector>

class StatusLog : public IStatusSink {
public:
    void SetStatus(const CString& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};
