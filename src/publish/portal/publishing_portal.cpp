/*
 * Turns a request to publish into a queued job that works on its own copy of the story, and tells
 * where the portal is. `publish` saves the open document to memory, loads a second document from
 * that text and hands both the copy and the text to a PublishTask. The address, sign-in and error
 * calls go on to the delegate; without one, the address falls back on the redirect service,
 * sign-in fails and errors are dropped.
 */
#include "publish/portal/publishing_portal.h"

#include "base/io/qk_mem_stream.h"
#include "base/result_codes.h"
#include "engine/document/vexo_doc.h"
#include "publish/http/http_request.h"
#include "publish/portal/publish_task.h"

namespace {

constexpr const char* kSnapshotCaption = "temp file -  publishing";

/// The document as it is in memory, independent of the one the user goes on editing, and the text it was read from.
std::unique_ptr<VexoDoc> TakeSnapshot(VexoDoc& document, std::string& savedText) {
    QK_MemStream stream;
    stream.OpenWrite();
    if (document.Save(&stream, kSnapshotCaption, false, nullptr, 0) != kResultOk)
        return nullptr;
    savedText = stream.Text();
    // Rewinding lets Load read from the start what Save has just written.
    stream.Rewind();
    auto snapshot = std::make_unique<VexoDoc>();
    snapshot->SetName(document.Name());
    snapshot->Load(&stream);
    // The outcome of the load is read from the copy itself; a corrupt copy becomes null, which
    // `publish` reports as a failure to start.
    if (snapshot->IsCorrupt())
        return nullptr;
    snapshot->SetCurFrame(document.CurFrame(), false);
    return snapshot;
}

}  // namespace

PublishingPortal* PublishingPortal::portalWithDelegate(PublishingPortalDelegate* delegate, std::string redirectServer) {
    return new PublishingPortal(delegate, std::move(redirectServer));
}

PublishingPortal::PublishingPortal(PublishingPortalDelegate* delegate, std::string redirectServer)
    : fDelegate(delegate), fRedirectServer(std::move(redirectServer)), fQueue(std::make_unique<QK_OperationQueue>()) {}

PublishingPortal::PublishingPortal() : PublishingPortal(nullptr, {}) {}

PublishingPortal::~PublishingPortal() = default;

bool PublishingPortal::publish(VexoDoc* document, QK_Error** error) {
    std::string savedText;
    std::unique_ptr<VexoDoc> snapshot = document ? TakeSnapshot(*document, savedText) : nullptr;
    if (!snapshot) {
        if (error)
            *error = QK_Error::errorWithCodeAndReason(-1, "Failed to start publish task", QK_HTTPRequest::kErrorDomain);
        return false;
    }
    // The job holds a plain pointer to this portal, so the portal has to outlive it.
    fQueue->addOperation(new PublishTask(std::move(snapshot), std::move(savedText), this));
    return true;
}

std::string PublishingPortal::RedirectAddress(const std::string& server, const char* query) {
    if (server.empty())
        return {};
    return WithoutTrailingSlash(server) + "/redirect?" + query;
}

std::string PublishingPortal::serverURL(bool& isFinal) const {
    const char* own = fDelegate ? fDelegate->publishingPortalURL() : nullptr;
    // Null and an empty string both count as no address set. When the redirect server is empty
    // too, the result is empty and `isFinal` false.
    isFinal = own && *own;
    return isFinal ? std::string(own) : RedirectAddress(fRedirectServer, "f=portal&version=1");
}

bool PublishingPortal::setCredentials(const char* user, const char* password, QK_HTTPRequest* request, QK_Error**) {
    if (!request)
        return false;
    request->addBasicAuthentication(user, password);
    return true;
}

bool PublishingPortal::authenticate(QK_HTTPRequest* request) {
    return fDelegate && fDelegate->authenticate(this, request);
}

void PublishingPortal::reportError(VexoDoc* document, QK_Error* error) {
    // Taken over before the delegate is checked, so that the error is freed on the early return as
    // well.
    std::unique_ptr<QK_Error> cause(error);
    if (!fDelegate)
        return;
    // The wrapper lives on the stack and owns the cause, so both are gone once the delegate's call
    // returns.
    QK_Error wrapper(-1, "network error", kErrorDomain);
    wrapper.fUnderlyingError = std::move(cause);
    fDelegate->reportError(document, &wrapper);
}
