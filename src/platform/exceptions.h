#pragma once
// The failure kinds that database, file and archive operations raise.
#include <stdexcept>
#include <string>

class CException : public std::runtime_error {
public:
    explicit CException(const std::string& what) : std::runtime_error(what) {}
};

// A database error: the driver's message, its SQLSTATE, the driver's native error code and the
// origin (the bracketed names of the components that raised it, as the message begins).
// m_strStateNativeOrigin joins the last three as "State:<state>,Native:<code>,Origin:<origin>",
// the caption of the boxes that show a database error.
class CDBException : public CException {
public:
    CDBException(const std::string& error, const std::string& state, long native = 0, const std::string& origin = {})
        : CException(error),
          m_strError(error),
          m_strSqlState(state),
          m_nNativeError(native),
          m_strStateNativeOrigin("State:" + state + ",Native:" + std::to_string(native) + ",Origin:" + origin) {}
    std::string m_strError;
    std::string m_strSqlState;
    long m_nNativeError;
    std::string m_strStateNativeOrigin;
};

// A database error of held-back rows that went to the server ahead of another statement. It
// belongs to the rows' writer, not to that statement, so the statement's own handlers let it pass.
class CPendingRowsException : public CException {
public:
    explicit CPendingRowsException(const CDBException& e) : CException(e.m_strError), m_error(e) {}
    CDBException m_error;
};

class CArchiveException : public CException {
public:
    enum Cause { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    CArchiveException(Cause cause, const std::string& what) : CException(what), m_cause(cause) {}
    Cause m_cause;
};

class CFileException : public CException {
public:
    CFileException(const std::string& path, const std::string& what) : CException(what), m_strFileName(path) {}
    std::string m_strFileName;
};

class CMemoryException : public CException {
public:
    CMemoryException() : CException("out of memory") {}
};

// Raised to abandon an operation the user cancelled.
class CUserException : public CException {
public:
    CUserException() : CException("cancelled by user") {}
};
