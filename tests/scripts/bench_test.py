"""Tests of scripts/bench as a user runs it: the jobs it takes as arguments, its help, its refusal
of a name that is no job, and tiny real runs (sizes made small through its variables) that show
the jobs named run and their tables. Nothing here reads a time or a speed.

  bench_test.py Arguments      help, refusals, a named job that overrides QB_BENCH_JOBS
  bench_test.py Goals          a tiny goals job, its e-mail sent to a local SMTP server
                               (skipped without python3-fitz, the peer's library)
QB_BUILD_DIR names the build the runs use.
"""
import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
BENCH = ROOT / "scripts" / "bench"
JOBS = ("goals", "pd", "range", "split")
# A ratio over two or more pairs of runs: the median, then the range.
PAIRED_RATIO = r"\d+\.\d\d \[\d+\.\d\d-\d+\.\d\d\]"


def run_bench(arguments, folder=None, **variables):
    """scripts/bench with arguments, run in folder (default: this one), the QB_BENCH_*
    variables of the caller's environment replaced by variables."""
    env = {name: value for name, value in os.environ.items()
           if not name.startswith("QB_BENCH_")}
    env.update(variables)
    return subprocess.run([str(BENCH), *arguments], env=env, capture_output=True, text=True,
                          cwd=folder)


class Arguments(unittest.TestCase):
    def setUp(self):
        # A build folder that does not exist: whatever the script answers before it looks for
        # a build, it answers without running a job.
        self.no_build = tempfile.mkdtemp()
        os.rmdir(self.no_build)

    def test_help_lists_the_jobs_and_every_variable_and_runs_nothing(self):
        read = set(re.findall(r'(?:env|environ\.get)\("(QB_[A-Z_]+)"', BENCH.read_text()))
        self.assertIn("QB_BENCH_RUNS", read)
        for arguments in (["--help"], ["-h"], ["pd", "--help"]):
            shown = run_bench(arguments, QB_BUILD_DIR=self.no_build, QB_BENCH_JOBS="pd")
            self.assertEqual(shown.returncode, 0, shown.stderr)
            self.assertEqual(shown.stderr, "")
            self.assertTrue(shown.stdout.startswith("usage: scripts/bench"), shown.stdout)
            for job in JOBS:
                self.assertRegex(shown.stdout, r"\n  %s +\S" % job)
            for variable in read:
                self.assertIn(variable, shown.stdout)

    def test_a_name_that_is_no_job_is_refused_before_anything_runs(self):
        cases = [(["nosuchjob"], {}, "unknown job 'nosuchjob'"),
                 (["pd", "nosuchjob"], {}, "unknown job 'nosuchjob'"),
                 ([], {"QB_BENCH_JOBS": "pd nosuchjob"},
                  "unknown job 'nosuchjob' in QB_BENCH_JOBS"),
                 (["--nosuchoption"], {}, "--nosuchoption")]
        for arguments, variables, message in cases:
            with self.subTest(arguments=arguments, variables=variables):
                refused = run_bench(arguments, QB_BUILD_DIR=self.no_build, **variables)
                self.assertEqual(refused.returncode, 2, refused.stderr)
                self.assertIn(message, refused.stderr)
                self.assertEqual(refused.stdout, "")
        self.assertIn("the jobs are goals, pd, range, split",
                      run_bench(["nosuchjob"], QB_BUILD_DIR=self.no_build).stderr)

    def test_the_job_named_runs_instead_of_those_of_QB_BENCH_JOBS(self):
        ran = run_bench(["pd"], QB_BENCH_JOBS="range", QB_BENCH_PAGES="4", QB_BENCH_RUNS="2")
        self.assertEqual(ran.returncode, 0, ran.stderr)
        self.assertIn("batch: 4 pages, median of 2 runs", ran.stdout)
        self.assertNotIn("one range", ran.stdout)
        for reference in ("pdftotext -bbox", "mutool draw -F txt", "qpdf --split-pages=2"):
            self.assertRegex(ran.stdout, r"%s .* %s\n" % (re.escape(reference), PAIRED_RATIO))


class Goals(unittest.TestCase):
    def test_a_tiny_goals_job_sends_every_message_and_shows_each_goal(self):
        if subprocess.run(["/usr/bin/python3", "-c", "import fitz"],
                          stderr=subprocess.DEVNULL).returncode != 0:
            self.skipTest("python3-fitz, the peer's library, is not installed")
        with tempfile.TemporaryDirectory() as folder:
            ran = run_bench(["goals"], folder, QB_BENCH_GOAL_PAGES="8 4",
                            QB_BENCH_MAIL_PAGES="6", QB_BENCH_SCALE_PAGES="4 8",
                            QB_BENCH_RUNS="1", QB_BENCH_STARTUP_RUNS="2")
            # Every file of the runs (the e-mail log too) is in the bench's own scratch.
            self.assertEqual(os.listdir(folder), [])
        self.assertEqual(ran.returncode, 0, ran.stderr)
        self.assertIn("3 messages", ran.stdout)
        self.assertIn("to the SMTP server on 127.0.0.1, which received them all", ran.stdout)
        row = lambda label: next((line for line in ran.stdout.splitlines()
                                  if line.startswith(label)), "no row " + label)
        self.assertIn("pymupdf mail", row("e-mail phase, qbviewer CPU"))
        self.assertIn("host re-read", row("  up to the list"))
        # Two start-up pairs give a range; the other goals ran once, one pair each.
        self.assertRegex(row("start-up CPU, a 2-page run"), PAIRED_RATIO)


if __name__ == "__main__":
    unittest.main(verbosity=2)
