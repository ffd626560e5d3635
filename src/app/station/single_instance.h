#pragma once
// One station per user: the first instance holds an exclusive lock on a file in the user's
// runtime folder for its whole life and listens on a local socket beside it; a second start
// finds the lock taken, asks the first over the socket to bring its window to the front,
// and ends.
#include "platform/types.h"

inline constexpr char kInstanceLockName[] = "ferrund-PreventSecondInstance.lock";
inline constexpr char kInstanceSocketName[] = "ferrund-PreventSecondInstance.sock";
inline constexpr char kRaiseRequest[] = "raise\n";

class CSingleInstance {
public:
    // $XDG_RUNTIME_DIR, or <fallbackBase>/ferrund-<uid> when it is not set, made when missing
    // and taken only as PrivateFolder allows: otherwise empty, with the reason in *problem.
    static CString RuntimeDirectory(CString* problem = nullptr, const CString& fallbackBase = "/tmp");
    // dir, made when missing, when it is a folder (not a link) that this user owns and nobody
    // else may write (a folder of ours is made private first); otherwise empty, and *problem
    // says why.
    static CString PrivateFolder(const CString& dir, CString* problem);

    explicit CSingleInstance(CString dir);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // True when no other instance runs; this object then holds the lock and listens.
    bool Acquire();
    // For a second instance: asks the first to raise its window. True when it was told.
    bool AskFirstToRaise() const;
    // For the first instance: takes every waiting request; true when any asked to raise.
    bool TakeRaiseRequests();

    int ListenFd() const { return m_listenFd; }
    const CString& Directory() const { return m_dir; }

private:
    CString m_dir;
    int m_lockFd = -1;
    int m_listenFd = -1;
};
