// The .NET binding against the native library and kxsim on loopback: every declaration
// resolves, a link opens and reads status, jobs are composed to the controller and into a
// file read back, a firmware file is checked and sent with a progress callback, and two
// sessions drive two controllers from two threads.
//
// KXSIM names the kxsim program; KX_WRITE_UPDATE_FILE the program that writes update files.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using Kxlib;

static class BindingTests
{
    const uint M3 = Native.KX_MODEL_M3;
    const uint M5 = Native.KX_MODEL_M5;

    static int failures;

    static void Expect(bool condition, string what)
    {
        if (condition) return;
        Console.WriteLine("  FAILED: " + what);
        ++failures;
    }

    static void ExpectEqual<T>(T expected, T actual, string what)
    {
        Expect(EqualityComparer<T>.Default.Equals(expected, actual),
               string.Format("{0}: expected {1}, got {2}", what, expected, actual));
    }

    static KxException Throws(Action action, string what)
    {
        try
        {
            action();
        }
        catch (KxException e)
        {
            return e;
        }
        Expect(false, what + ": no KxException");
        return null;
    }

    // ---- kxsim on a loopback address of its own ------------------------------------------

    sealed class Sim : IDisposable
    {
        readonly Process process;
        public readonly string Address;

        Sim(Process process, string address)
        {
            this.process = process;
            Address = address;
        }

        public static Sim Start(params string[] options)
        {
            var random = new Random();
            var failures = new List<string>();
            for (int attempt = 0; attempt < 5; ++attempt)
            {
                string address = string.Format("127.{0}.{1}.{2}", random.Next(1, 255), random.Next(1, 255),
                                               random.Next(2, 255));
                var info = new ProcessStartInfo(Environment.GetEnvironmentVariable("KXSIM"),
                                                string.Join(" ", options) + " --bind " + address)
                {
                    UseShellExecute = false,
                    RedirectStandardOutput = true,
                };
                var process = Process.Start(info);
                var line = process.StandardOutput.ReadLineAsync();
                if (line.Wait(TimeSpan.FromSeconds(10)) && line.Result != null && line.Result.StartsWith("listening on"))
                    return new Sim(process, address);
                failures.Add(address + ": " + (line.IsCompleted ? line.Result : "no answer"));
                Stop(process);
            }
            throw new Exception("kxsim did not start: " + string.Join("; ", failures));
        }

        static void Stop(Process process)
        {
            if (!process.HasExited) process.Kill();
            process.WaitForExit();
            process.Dispose();
        }

        public void Dispose() { Stop(process); }
    }

    static Link OpenLink(Sim sim) { return Link.OpenNetwork(sim.Address, localPort: 0); }

    static string TempPath(string name)
    {
        string folder = Path.Combine(Path.GetTempPath(), "kxlib-dotnet-" + Process.GetCurrentProcess().Id);
        Directory.CreateDirectory(folder);
        return Path.Combine(folder, name);
    }

    // ---- the tests -----------------------------------------------------------------------

    // Each declaration binds to an export of the library: a name or a convention the
    // library does not have fails here, not in a host's first call.
    static void EveryDeclarationResolves()
    {
        var methods = typeof(Native).GetMethods(BindingFlags.Public | BindingFlags.Static)
                                    .Where(m => m.GetCustomAttributes(typeof(DllImportAttribute), false).Length > 0)
                                    .ToList();
        ExpectEqual(Native.Functions.Length, methods.Count, "declared functions");
        foreach (var method in methods)
        {
            try
            {
                Marshal.Prelink(method);
            }
            catch (Exception e)
            {
                Expect(false, method.Name + ": " + e.GetType().Name);
            }
        }
        uint major, minor, patch;
        ExpectEqual(0u, Native.KX_GetLibVersion(out major, out minor, out patch), "KX_GetLibVersion");
        Expect(major + minor + patch > 0, "a version number");
    }

    static void OpenStatusAndRegisters()
    {
        using (var sim = Sim.Start("--model", "M3", "--version", "SIM-7.25"))
        using (var link = OpenLink(sim))
        {
            link.WriteRegister(0x200, (1u << 0) | (1u << 9) | (1u << 15));
            var status = link.Status();
            Expect(status.Moving && status.Bit9 && status.Bit15, "status bits 0, 9, 15 set");
            Expect(!status.Bit1 && !status.Bit2 && !status.Bit10, "status bits 1, 2, 10 clear");
            link.WriteRegister(0x221, unchecked((uint)-42250));
            ExpectEqual(-42.25, link.AxisPosition(1), "axis 1 in millimetres");
            foreach (uint value in new uint[] { 0, 0x7F, 0x80, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF })
            {
                link.WriteRegister(0x321, value);
                ExpectEqual(value, link.ReadRegister(0x321), "register 0x321");
            }
            ExpectEqual("SIM-7.25", link.MainboardVersion(), "mainboard version");
            Expect(Throws(() => link.AxisPosition(9), "axis 9") is KxException, "axis 9 refused");
        }
    }

    static void FailuresCarryFunctionAndStatus()
    {
        using (var sim = Sim.Start("--model", "M3"))
        {
            var refused = Throws(() => Link.OpenNetwork(sim.Address, localPort: 0, modelCode: M5), "another model");
            if (refused != null)
            {
                ExpectEqual("KX_Open", refused.Function, "function");
                ExpectEqual(2u, refused.Status, "status");
                string meaning = Native.Text(Native.KX_StatusText("KX_Open", 2));
                Expect(meaning != null && meaning != "unknown status", "KX_Open's status 2 has a meaning: " + meaning);
                ExpectEqual("KX_Open failed with status 2: " + meaning, refused.Message, "message");
            }
            // The refused open left nothing open: the right model opens, and only once.
            using (var link = Link.OpenNetwork(sim.Address, localPort: 0, modelCode: M3))
            {
                try
                {
                    Link.OpenNetwork(sim.Address, localPort: 0).Dispose();
                    Expect(false, "a second Link opened");
                }
                catch (InvalidOperationException)
                {
                }
                link.Dispose();
                Expect(link.IsClosed, "closed");
                try
                {
                    link.Status();
                    Expect(false, "a closed Link answered");
                }
                catch (ObjectDisposedException)
                {
                }
            }
        }
    }

    static void ComposedJobsBecomeDocuments()
    {
        using (var sim = Sim.Start("--model", "M3"))
        using (var link = OpenLink(sim))
        {
            ExpectEqual(0u, link.DocumentCount(), "documents before");
            foreach (var name in new[] { "square", "circle" })
            {
                using (var job = link.StartDocument(name))
                {
                    job.Start().LayerSpeed(0, 100.0).LayerPower(0, 1, 10.0, 60.0);
                    job.MoveTo(0, 0).LineTo(5, 0).LineTo(5, 5).LineTo(0, 0);
                    job.End();
                }
            }
            ExpectEqual(2u, link.DocumentCount(), "documents after");
            ExpectEqual("square", link.DocumentName(1), "document 1");
            ExpectEqual("circle", link.DocumentName(2), "document 2");
            // A job straight down the link, not stored.
            using (var job = link.StartJob())
            {
                job.Start().MoveTo(1, 1).LineTo(2, 2);
            }
            ExpectEqual(2u, link.DocumentCount(), "a plain job is no document");
        }
    }

    static void JobFilesReadBack()
    {
        string path = TempPath("square.job");
        var points = new[] { new[] { 10.0, 20.0 }, new[] { 30.5, 20.0 }, new[] { 30.5, -5.25 }, new[] { -12.125, 7.75 } };
        using (var job = Job.ToFile(path))
        {
            job.Start().LayerSpeed(0, 100.0).MoveTo(points[0][0], points[0][1]);
            foreach (var p in points.Skip(1)) job.LineTo(p[0], p[1]);
            job.End();
        }
        Expect(JobFile.IsJobFile(path), "a composed job is a job file");
        var items = JobFile.Read(path);
        var withPoints = items.Where(i => i.Values.Length >= 2 && points.Any(p => p[0] == i.Values[0] && p[1] == i.Values[1]))
                              .ToList();
        ExpectEqual(points.Length, withPoints.Count, "items with the points");
        for (int k = 0; k < Math.Min(points.Length, withPoints.Count); ++k)
        {
            ExpectEqual(points[k][0], withPoints[k].Values[0], "x of point " + k);
            ExpectEqual(points[k][1], withPoints[k].Values[1], "y of point " + k);
        }
        if (withPoints.Count == points.Length)
        {
            Expect(withPoints[1].Kind == withPoints[2].Kind && withPoints[1].Kind != withPoints[0].Kind,
                   "lines share a kind, the move has another");
            ExpectEqual(Native.KX_ITEM_MOVE, (uint)withPoints[0].Kind, "the move's kind is the header's");
            ExpectEqual(Native.KX_ITEM_LINE, (uint)withPoints[1].Kind, "a line's kind is the header's");
        }
        ExpectEqual(items.Count, JobFile.Read(path).Count, "a second read");

        string text = TempPath("notes.txt");
        File.WriteAllText(text, "not a job");
        Expect(!JobFile.IsJobFile(text), "a text file is no job file");
        var notJob = Throws(() => JobFile.Read(text), "read a text file");
        if (notJob != null) ExpectEqual(2u, notJob.Status, "KX_UFile_Load status for a text file");
        var missing = Throws(() => JobFile.IsJobFile(TempPath("missing.job")), "a missing file");
        if (missing != null)
        {
            ExpectEqual("KX_IsValidUFile", missing.Function, "function");
            ExpectEqual(65535u, missing.Status, "status");
        }
    }

    static string WriteUpdateFile(string name, uint boardId, int bodyBytes)
    {
        string path = TempPath(name);
        var writer = Process.Start(new ProcessStartInfo(Environment.GetEnvironmentVariable("KX_WRITE_UPDATE_FILE"),
                                                        string.Format("{0} 0x{1:X} {2}", path, boardId, bodyBytes))
        {
            UseShellExecute = false,
        });
        writer.WaitForExit();
        if (writer.ExitCode != 0) throw new Exception("no update file written at " + path);
        return path;
    }

    static void FirmwareIsCheckedAndSentWithProgress()
    {
        string ours = WriteUpdateFile("ours.upd", 0x2F31, 3000);  // the M3's board id
        string other = WriteUpdateFile("other.upd", 0x4A41, 3000);
        string broken = TempPath("short.upd");
        File.WriteAllText(broken, "not an update file");
        Firmware.Check(ours);
        var refused = Throws(() => Firmware.Check(broken), "a short file");
        if (refused != null)
        {
            ExpectEqual("KX_IsValidUPDFile", refused.Function, "function");
            ExpectEqual(2u, refused.Status, "status");
        }

        using (var sim = Sim.Start("--model", "M3"))
        using (var link = OpenLink(sim))
        {
            Expect(link.FirmwareFits(ours), "the file made for this board fits");
            Expect(!link.FirmwareFits(other), "another board's file does not");

            // The callback lives as long as the transfer needs it, though nothing else holds
            // it: a collection during the transfer changes nothing.
            var calls = new List<string>();
            link.Upgrade(ours, (sent, total) =>
            {
                calls.Add(sent + "/" + total);
                GC.Collect();
                GC.WaitForPendingFinalizers();
            });
            ExpectEqual("1/3 2/3 3/3", string.Join(" ", calls), "progress");
            // Without a callback no old one is called.
            link.Upgrade(ours);
            ExpectEqual(3, calls.Count, "calls after a transfer without progress");
        }
    }

    // Two sessions, two controllers, two threads at once: each link's traffic reaches its
    // own controller only, and a default-session link works beside them.
    static void SessionsTalkToTheirOwnControllers()
    {
        using (var simA = Sim.Start("--model", "M3"))
        using (var simB = Sim.Start("--model", "M3"))
        using (var a = new Session())
        using (var b = new Session())
        using (var linkA = Link.OpenNetwork(simA.Address, localPort: 0, session: a))
        using (var linkB = Link.OpenNetwork(simB.Address, localPort: 0, session: b))
        {
            Expect(a.Id != 0 && b.Id != 0 && a.Id != b.Id, "two new session ids");
            var errors = new System.Collections.Concurrent.ConcurrentQueue<string>();
            Action<Link, uint> poll = (link, seed) =>
            {
                try
                {
                    for (uint k = 0; k < 50; ++k)
                    {
                        link.WriteRegister(0x321, seed + k);
                        uint read = link.ReadRegister(0x321);
                        if (read != seed + k) errors.Enqueue(string.Format("{0} read for {1}", read, seed + k));
                    }
                }
                catch (Exception e)
                {
                    errors.Enqueue(e.Message);
                }
            };
            var threads = new[] { new System.Threading.Thread(() => poll(linkA, 1000)),
                                  new System.Threading.Thread(() => poll(linkB, 5000)) };
            foreach (var t in threads) t.Start();
            foreach (var t in threads) t.Join();
            ExpectEqual("", string.Join("; ", errors), "register traffic on two sessions at once");
            ExpectEqual(1049u, linkA.ReadRegister(0x321), "controller A keeps its last value");
            ExpectEqual(5049u, linkB.ReadRegister(0x321), "controller B keeps its last value");

            using (var job = linkA.StartDocument("onA"))
            {
                job.Start().MoveTo(0, 0).LineTo(3, 4);
                job.End();
            }
            ExpectEqual(1u, linkA.DocumentCount(), "documents on A");
            ExpectEqual(0u, linkB.DocumentCount(), "documents on B");

            // The default session's own link, beside the two.
            using (var plain = Link.OpenNetwork(simB.Address, localPort: 0))
            {
                ExpectEqual(5049u, plain.ReadRegister(0x321), "the default session's link");
            }
        }
    }

    static void ADestroyedSessionClosesItsLink()
    {
        using (var sim = Sim.Start("--model", "M3"))
        {
            var session = new Session();
            var link = Link.OpenNetwork(sim.Address, localPort: 0, session: session);
            link.WriteRegister(0x321, 7);
            session.Dispose();
            Expect(link.IsClosed, "the link closed with its session");
            try
            {
                link.ReadRegister(0x321);
                Expect(false, "a link of a destroyed session answered");
            }
            catch (ObjectDisposedException)
            {
            }
            try
            {
                Job.ToFile(TempPath("late.job"), session);
                Expect(false, "a job on a destroyed session started");
            }
            catch (ObjectDisposedException)
            {
            }
            // This thread's calls are on the default session again.
            uint current;
            ExpectEqual(0u, Native.KX_SessionCurrent(out current), "KX_SessionCurrent");
            ExpectEqual(0u, current, "the thread's session");
            link.Dispose();
        }
    }

    // A job file stored as a document, proved by the library's read-back, with progress.
    static void JobFilesAreStoredAsDocuments()
    {
        string path = TempPath("stored.job");
        using (var job = Job.ToFile(path))
        {
            job.Start().LayerSpeed(0, 100.0).MoveTo(0, 0);
            for (int k = 1; k <= 400; ++k) job.LineTo(k * 0.5, (k % 7) * 1.25);
            job.End();
        }
        string text = TempPath("notes.txt");
        File.WriteAllText(text, "not a job");
        using (var sim = Sim.Start("--model", "M3"))
        using (var link = OpenLink(sim))
        {
            var calls = new List<uint[]>();
            link.SendJobFile(path, "FROMFILE", progress: (sent, total) =>
            {
                calls.Add(new[] { sent, total });
                GC.Collect();
            });
            ExpectEqual(1u, link.DocumentCount(), "documents");
            ExpectEqual("FROMFILE", link.DocumentName(1), "document name");
            Expect(calls.Count > 1, "progress calls: " + calls.Count);
            if (calls.Count > 0)
            {
                var last = calls[calls.Count - 1];
                Expect(last[0] == last[1] && last[1] > 1, string.Format("last progress {0}/{1}", last[0], last[1]));
            }
            var refused = Throws(() => link.SendJobFile(text, "NOTAJOB"), "a text file");
            if (refused != null)
            {
                ExpectEqual("KX_DownloadJobFile", refused.Function, "function");
                ExpectEqual(Native.KX_DOWNLOAD_NOT_A_JOB, refused.Status, "status");
            }
            ExpectEqual(1u, link.DocumentCount(), "documents after the refusal");
        }
    }

    static int Main()
    {
        var tests = new List<KeyValuePair<string, Action>>
        {
            new KeyValuePair<string, Action>("EveryDeclarationResolves", EveryDeclarationResolves),
            new KeyValuePair<string, Action>("OpenStatusAndRegisters", OpenStatusAndRegisters),
            new KeyValuePair<string, Action>("FailuresCarryFunctionAndStatus", FailuresCarryFunctionAndStatus),
            new KeyValuePair<string, Action>("ComposedJobsBecomeDocuments", ComposedJobsBecomeDocuments),
            new KeyValuePair<string, Action>("JobFilesReadBack", JobFilesReadBack),
            new KeyValuePair<string, Action>("FirmwareIsCheckedAndSentWithProgress", FirmwareIsCheckedAndSentWithProgress),
            new KeyValuePair<string, Action>("JobFilesAreStoredAsDocuments", JobFilesAreStoredAsDocuments),
            new KeyValuePair<string, Action>("SessionsTalkToTheirOwnControllers", SessionsTalkToTheirOwnControllers),
            new KeyValuePair<string, Action>("ADestroyedSessionClosesItsLink", ADestroyedSessionClosesItsLink),
        };
        int passed = 0, failed = 0;
        foreach (var test in tests)
        {
            int before = failures;
            try
            {
                test.Value();
            }
            catch (Exception e)
            {
                Console.WriteLine("  FAILED: " + e);
                ++failures;
            }
            finally
            {
                // The library keeps one link and one configured model for the process.
                Native.KX_Close();
                Native.KX_SetCardType(M3);
            }
            bool ok = failures == before;
            Console.WriteLine((ok ? "ok     " : "FAILED ") + test.Key);
            if (ok) ++passed; else ++failed;
        }
        try
        {
            Directory.Delete(Path.GetDirectoryName(TempPath("x")), true);
        }
        catch (IOException)
        {
        }
        Console.WriteLine(string.Format("{0} passed, {1} failed", passed, failed));
        return failed == 0 ? 0 : 1;
    }
}
