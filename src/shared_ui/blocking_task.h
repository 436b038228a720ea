#pragma once
// A command of the GUI thread that must wait for the network: the waiting runs on a worker
// while the GUI thread keeps painting with the windows disabled; after about half a second an
// application-modal progress dialog appears whose Cancel aborts the worker's socket.
#include <wx/string.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "helpers/tcp_client.h"

namespace shared_ui::blocking_task {

// Runs `work` on a worker named `name` and returns when it has ended; rethrows what it threw.
// `canceller` is what Cancel aborts. Once it is aborted before the worker ends, the step fails
// with NetError (aborted) whatever `work` did: what follows the step (loading a reply, sending
// the next part) must not happen after the user said no. Bytes a send had already handed over
// when Cancel was pressed cannot be called back.
void run(const std::string& name, const wxString& message,
         const std::shared_ptr<helpers::tcp_client::Canceller>& canceller,
         std::function<void()> work);

// Tests: asked while waiting, with the time waited; true presses Cancel. Empty: none.
void set_cancel_probe(std::function<bool(std::chrono::milliseconds)> probe);

// Tests: called on the worker once `work` has returned or thrown, before the waiting thread
// learns of it. Empty: none.
void set_work_end_probe(std::function<void()> probe);

}  // namespace shared_ui::blocking_task
