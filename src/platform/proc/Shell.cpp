/*
 * Runs one child program through QProcess and turns its signals into a single posted completion.
 * Execute clears the previous run, finds the program, connects the signals and starts it; output
 * then gathers in output_ and errors_ through TakeOutput. An end seen by QProcess goes through
 * OnFinished, a failed start goes straight to Finish, and both paths meet there. Finish moves
 * state_ from Running to Ending and posts the step back to Idle together with Event_Completed.
 * Renewing run_, in Execute and Close, drops a completion that is still waiting.
 */
#include "platform/proc/Shell.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

namespace pf {

namespace {

QString FromBytes(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

void KillGroup(QProcess& process) {
  // A negative pid addresses a whole process group, so the guard matters: with pid 0, kill would
  // signal our own group. process.kill() still reaches the program itself if its group does not
  // exist yet.
  qint64 pid = process.processId();
  if (pid > 0) ::kill(static_cast<pid_t>(-pid), SIGKILL);  // the program and its children
  process.kill();
}

}  // namespace

void Shell::ProcessDeleter::operator()(QProcess* process) const {
  // Disconnected first, because waitForFinished would otherwise deliver finished to a Shell that
  // is closing or preparing its next run.
  process->disconnect();
  if (process->state() != QProcess::NotRunning) {
    KillGroup(*process);
    process->waitForFinished(5000);  // reaps it: no zombie is left behind
  }
  delete process;
}

Shell::Shell() = default;

Shell::~Shell() {
  Close();
}

void Shell::SetEnvironmentVariable(const std::string& name, const std::string& value) {
  environment_[name] = value;
}

bool Shell::Execute(const std::vector<std::string>& argv) {
  if (argv.empty()) return Execute(std::string());
  return Execute(argv.front(), std::vector<std::string>(argv.begin() + 1, argv.end()));
}

bool Shell::Execute(const std::string& program, const std::vector<std::string>& arguments) {
  // Ending counts as running too: even after a synchronous run, a new Execute is refused until the
  // event loop has delivered the completion.
  if (IsRunning()) return false;
  process_.reset();
  run_.Renew();
  state_ = State::Running;
  timedOut_ = false;
  exitCode_ = 0;
  errorText_.clear();
  output_.clear();
  errors_.clear();
  outputRead_ = errorsRead_ = 0;

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : environment_) env.insert(FromBytes(name), FromBytes(value));

  // Looked up here, on the PATH the program will get, so that a missing program is told
  // apart from one that fails.
  QString path = FromBytes(program);
  // Both early failures return true: the command was accepted, and the caller learns of
  // kNotStarted through the posted completion.
  if (program.empty()) {
    Finish(kNotStarted, "no program given");
    return true;
  }
  // A name with a slash is not looked up; if it cannot be run, errorOccurred reports that below.
  if (!path.contains(u'/')) {
    QStringList folders = env.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts);
    QString found = QStandardPaths::findExecutable(path, folders);
    if (found.isEmpty()) {
      Finish(kNotStarted, "program not found: " + program);
      return true;
    }
    path = found;
  }

  process_.reset(new QProcess);
  QProcess* p = process_.get();
  p->setProgram(path);
  QStringList args;
  for (const std::string& a : arguments) args << FromBytes(a);
  p->setArguments(args);
  p->setProcessEnvironment(env);
  if (!workingFolder_.empty()) p->setWorkingDirectory(FromBytes(workingFolder_));
  p->setProcessChannelMode(merged_ ? QProcess::MergedChannels : QProcess::SeparateChannels);
  const int out = standardOutput_;
  p->setChildProcessModifier([out] {
    // Its own process group, so that Close also ends what the program started; and it dies
    // with us instead of running on after a crash.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Runs after the channels were set up: the pipe (and merged standard error) stay, only
    // standard output is put on the caller's descriptor. dup2 leaves no close-on-exec flag.
    if (out >= 0 && dup2(out, STDOUT_FILENO) < 0) _exit(127);
  });

  QObject::connect(p, &QProcess::readyReadStandardOutput, p, [this] { TakeOutput(); });
  QObject::connect(p, &QProcess::readyReadStandardError, p, [this] { TakeOutput(); });
  QObject::connect(p, &QProcess::finished, p, [this](int code, QProcess::ExitStatus status) {
    OnFinished(code, status == QProcess::CrashExit);
  });
  // Handles a failed start only, since QProcess emits no finished for it; a crash arrives through
  // finished.
  QObject::connect(p, &QProcess::errorOccurred, p, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart && state_ == State::Running) {
      Finish(kNotStarted, "cannot start " + process_->program().toStdString() + ": " +
                              process_->errorString().toStdString());
    }
  });
  if (timeLimit_ > 0) {
    QTimer::singleShot(timeLimit_, p, [this, p] {
      if (p->state() == QProcess::NotRunning) return;
      timedOut_ = true;
      KillGroup(*p);
    });
  }

  p->start(QIODevice::ReadWrite);
  if (mode_ == 0 && state_ == State::Running) {
    // waitForFinished also returns false for a program that is no longer running, so the state is
    // checked before this counts as a time-out.
    if (!p->waitForFinished(timeOut_ > 0 ? timeOut_ : -1) && p->state() != QProcess::NotRunning) {
      timedOut_ = true;
      KillGroup(*p);
      // Lets finished arrive, so that OnFinished can set the exit code before Execute returns.
      p->waitForFinished(5000);
    }
  }
  return true;
}

void Shell::TakeOutput() {
  if (!process_) return;
  QByteArray out = process_->readAllStandardOutput();
  output_.append(out.constData(), static_cast<size_t>(out.size()));
  if (process_->processChannelMode() == QProcess::MergedChannels) return;
  QByteArray err = process_->readAllStandardError();
  errors_.append(err.constData(), static_cast<size_t>(err.size()));
}

void Shell::OnFinished(int exitCode, bool crashed) {
  if (state_ != State::Running) return;
  TakeOutput();
  // Tested before crashed, because our own SIGKILL shows up as a crash exit as well.
  if (timedOut_) {
    Finish(kTimedOut, "timed out");
  } else if (crashed) {
    Finish(kCrashed, "ended by a signal");
  } else {
    Finish(exitCode, std::string());
  }
}

void Shell::Finish(int exitCode, std::string errorText) {
  state_ = State::Ending;
  exitCode_ = exitCode;
  errorText_ = std::move(errorText);
  // Posted, so that a handler starting the next command does not delete the QProcess from inside
  // its own signal.
  Post(
      run_,
      [this] {
        // Idle before the event, so that the handler can call Execute. Nothing may touch the shell
        // after the event, as the handler may have destroyed it.
        state_ = State::Idle;
        Event_Completed();
      },
      "Shell.Completed");
}

void Shell::Event_Completed() {
  // A copy, so that a handler that destroys this shell does not destroy itself mid-call.
  if (auto handler = Completed) handler(*this);
}

bool Shell::Write(std::string_view bytes) {
  if (!process_ || state_ != State::Running) return false;
  // QProcess buffers the bytes: true means they were accepted, not that the program has read them.
  qint64 n = process_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  return n == static_cast<qint64>(bytes.size());
}

bool Shell::WriteLine(std::string_view text) {
  return Write(text) && Write("\n");
}

void Shell::CloseInput() {
  if (process_) process_->closeWriteChannel();
}

std::string Shell::ReadAll() {
  std::string fresh = output_.substr(outputRead_);
  // Only the mark moves; output_ stays whole for Result.
  outputRead_ = output_.size();
  return fresh;
}

std::string Shell::ReadAllErrors() {
  std::string fresh = errors_.substr(errorsRead_);
  errorsRead_ = errors_.size();
  return fresh;
}

void Shell::Poll() {
  if (!process_ || process_->state() == QProcess::NotRunning) return;
  process_->waitForReadyRead(0);
  TakeOutput();
}

int64_t Shell::PID() const {
  return process_ ? process_->processId() : 0;
}

void Shell::Close() {
  run_.Renew();
  process_.reset();
  state_ = State::Idle;
}

}  // namespace pf
