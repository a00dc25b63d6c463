#pragma once

// What a background job posts about itself. Each carries "identifier", the job as a QK_Operation*, and "status".
constexpr int kNotifyTaskStarted = -100979;
constexpr int kNotifyTaskCompleted = -100978;
constexpr int kNotifyTaskProgress = -100977;  ///< Also "percent", a float from 0 to 1.
