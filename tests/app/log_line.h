#pragma once
// One line of the station's log as the pass tests record it.
#include "platform/types.h"

#include <ostream>

struct LogLine {
    CString status, file, detail, message;
    bool operator==(const LogLine& o) const {
        return status == o.status && file == o.file && detail == o.detail && message == o.message;
    }
};
inline std::ostream& operator<<(std::ostream& os, const LogLine& l) {
    return os << "{" << l.status << ", " << l.file << ", " << l.detail << ", " << l.message << "}";
}
