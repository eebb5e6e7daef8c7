// How long work tells its progress: the engines (the fit of the review's weights, the text
// import, the backups, the merge) call the caller's step now and then, on the thread that runs
// the work, and show nothing themselves; the caller draws a bar, posts a message, or counts.
#pragma once

struct ProgressSteps {
    // done out of total (total 0: the part is not known yet). Returns false to ask the work to
    // stop; work that cannot stop half-way says so and runs on.
    bool (*step)(void *context, long long done, long long total);
    void *context;
};

// Tells steps (none: nobody listens) of done out of total; false when it asks the work to stop.
inline bool ReportProgress(const ProgressSteps *steps, long long done, long long total)
{
    return !steps || !steps->step || steps->step(steps->context, done, total);
}
