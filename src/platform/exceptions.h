#pragma once
// The failure kinds that database, file and archive operations raise.
#include <stdexcept>
#include <string>

class CException : public std::runtime_error {
public:
    explicit CException(const std::string& what) : std::runtime_error(what) {}
};

// A database error: the driver's message and its SQLSTATE.
class CDBException : public CException {
public:
    CDBException(const std::string& error, const std::string& state)
        : CException(error), m_strError(error), m_strSqlState(state) {}
    std::string m_strError;
    std::string m_strSqlState;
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
