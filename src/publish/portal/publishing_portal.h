#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/text/qk_string.h"
#include "base/thread/qk_operation_queue.h"
#include "base/util/qk_error.h"

class PublishingPortal;
class QK_HTTPRequest;
class VexoDoc;

/// What the publishing job needs of the program around it: the user, the stored sign-in and the exporters. Every call
/// comes on the job's thread, but `thumbnail`, which comes on a second thread of the job's while `htmlExport` runs,
/// for another copy of the story. Those that need the user run their dialog on the main thread and wait for it.
class PublishingPortalDelegate {
public:
    /// The portal's base address when the user has set one, else null.
    virtual const char* publishingPortalURL() = 0;
    /// Asks for e-mail and password; when the user confirms, puts them on the request through `setCredentials`.
    virtual bool authenticate(PublishingPortal* portal, QK_HTTPRequest* request) = 0;
    /// The stored token, empty when there is none. True when it filled it in.
    virtual bool accessToken(QK_String& token) = 0;
    /// An empty token forgets the stored one.
    virtual void saveAccessToken(const char* token) = 0;
    virtual bool htmlExport(VexoDoc* document, const char* folder, QK_Error** error) = 0;
    /// A JPEG of the document at the frame. Its folder exists.
    virtual void thumbnail(VexoDoc* document, const char* path, int frame) = 0;
    /// 1 when confirmed with the four values filled in, 2 for Switch User, 0 when cancelled.
    virtual int details(VexoDoc* document, const std::vector<QK_String>& seriesNames, QK_String& name,
                        QK_String& series, QK_String& synopsis, int& frame) = 0;
    /// Shows the error and returns once the user has seen it. The error stays the caller's.
    virtual void reportError(VexoDoc* document, QK_Error* error) = 0;

protected:
    ~PublishingPortalDelegate() = default;
};

/// The program's handle on the publishing portal: it runs one job for each story published, on a queue of its own,
/// and knows where the portal is.
class PublishingPortal {
public:
    static constexpr const char* kErrorDomain = "PublishingPortalErrorDomain";
    static constexpr int kCancelledCode = -17;
    static constexpr int kAuthFailedCode = -18;

    /// `redirectServer` is the address of the maker's support host, such as "https://support.example"; empty when
    /// the user has set none.
    [[nodiscard]] static PublishingPortal* portalWithDelegate(PublishingPortalDelegate* delegate,
                                                              std::string redirectServer);
    PublishingPortal(PublishingPortalDelegate* delegate, std::string redirectServer);
    PublishingPortal();
    ~PublishingPortal();  ///< Waits for the jobs that still run.

    PublishingPortalDelegate* delegate() const { return fDelegate; }

    /// Queues a job for a snapshot of the document as it is in memory. False, with "Failed to start publish task",
    /// when the snapshot or the job cannot be made.
    bool publish(VexoDoc* document, QK_Error** error);
    bool busy() const { return fQueue->operationCount() > 0; }
    QK_OperationQueue& Queue() { return *fQueue; }

    /// The user's portal address, final; else the redirect service's, which answers with the portal's. Empty when
    /// neither is set.
    std::string serverURL(bool& isFinal) const;
    /// The redirect service's address for an action such as "pvregister"; empty without a support host.
    static std::string RedirectAddress(const std::string& server, const char* query);

    bool setCredentials(const char* user, const char* password, QK_HTTPRequest* request, QK_Error** error);
    bool authenticate(QK_HTTPRequest* request);
    /// Wraps the error in the portal's "network error" and hands it to the delegate. Takes the error.
    void reportError(VexoDoc* document, QK_Error* error);

private:
    PublishingPortalDelegate* fDelegate = nullptr;
    std::string fRedirectServer;
    std::unique_ptr<QK_OperationQueue> fQueue;
};
