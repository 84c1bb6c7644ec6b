#!/usr/bin/env bash
# scripts/deps.sh with apt-get, dpkg-query, sudo and systemctl stood in for: while it installs,
# a policy-rc.d that refuses every service start is in place, and after it (also after a failed
# install, and after a run that was cut off) the machine's own policy-rc.d is back as it was,
# or none is there. The nginx it installed is disabled; one it did not install is left alone.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

stubs=$work/bin
mkdir -p "$stubs"
log=$work/log
policy=$work/sbin/policy-rc.d
mkdir -p "$work/sbin"
cat >"$stubs/dpkg-query" <<'EOF'
#!/bin/sh
# The last argument is the package: missing when listed in STUB_MISSING.
for p; do :; done
case " $STUB_MISSING " in *" $p "*) exit 1 ;; esac
printf 'install ok installed'
EOF
cat >"$stubs/sudo" <<'EOF'
#!/bin/sh
exec "$@"
EOF
cat >"$stubs/apt-get" <<'EOF'
#!/bin/sh
[ "$1" = install ] || exit 0
{
  echo "install $*"
  if [ -x "$POLICY" ]; then
    "$POLICY" nginx.service start
    echo "policy start $?"
  else
    echo "policy none"
  fi
} >>"$LOG"
exit "${STUB_APT_RC:-0}"
EOF
cat >"$stubs/systemctl" <<'EOF'
#!/bin/sh
echo "systemctl $*" >>"$LOG"
EOF
chmod +x "$stubs"/*

run() {
  : >"$log"
  env PATH="$stubs:$PATH" LOG="$log" POLICY="$policy" QUORVIN_POLICY_RC_D="$policy" \
    STUB_MISSING="$1" STUB_APT_RC="${2:-0}" "$source_dir/scripts/deps.sh" >/dev/null 2>&1
}

# No policy-rc.d before: one refuses starts during the install, none is left.
run "nginx-light curl" || fail "the install failed"
grep -qx "policy start 101" "$log" || fail "no refusing policy during the install: $(cat "$log")"
[ ! -e "$policy" ] || fail "the policy stayed after the install"
grep -qx "systemctl disable nginx" "$log" || fail "the installed nginx was not disabled"
grep -q -- "--now\|stop" "$log" && fail "a service was stopped: $(cat "$log")"

# The machine's own policy is kept aside and comes back whole, also when the install fails.
for rc in 0 100; do
  printf '#!/bin/sh\nexit 0\n' >"$policy"
  chmod 750 "$policy"
  before=$(stat -c '%a %s' "$policy")
  if run "curl" "$rc"; then status=0; else status=$?; fi
  [ "$rc" -eq 0 ] && [ "$status" -ne 0 ] && fail "the install failed"
  [ "$rc" -ne 0 ] && [ "$status" -eq 0 ] && fail "a failed install was taken for success"
  grep -qx "policy start 101" "$log" || fail "the own policy was used during the install"
  [ "$(stat -c '%a %s' "$policy")" = "$before" ] || fail "the own policy was not put back ($rc)"
  [ ! -e "$policy.quorvin-saved" ] || fail "the saved copy stayed"
  grep -q systemctl "$log" && fail "an nginx it did not install was touched"
done

# A run cut off during the install left its own policy in place: the next run puts the
# machine's back first, and keeps that one afterwards.
printf '#!/bin/sh\nexit 0\n' >"$policy.quorvin-saved"
printf '#!/bin/sh\n# quorvin scripts/deps.sh: no service starts while packages are installed\nexit 101\n' \
  >"$policy"
run "curl" || fail "the install failed"
grep -qx "exit 0" "$policy" || fail "the machine's policy did not come back after a cut-off run"
[ ! -e "$policy.quorvin-saved" ] || fail "the saved copy stayed"

# Nothing missing: nothing is installed and no policy is made.
rm -f "$policy"
run "" || fail "a run with nothing to do failed"
[ ! -s "$log" ] || fail "something was installed: $(cat "$log")"
[ ! -e "$policy" ] || fail "a policy was made with nothing to install"
echo ok
