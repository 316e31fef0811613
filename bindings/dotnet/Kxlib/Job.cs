using System;

namespace Kxlib
{
    /// <summary>A job in composition: into a job file (Job.ToFile) or down an open link
    /// (Link.StartJob, Link.StartDocument). Lengths are millimetres, powers percent,
    /// speeds millimetres per time unit. End() writes the job's end and closes the file;
    /// Dispose() ends a job not yet ended.</summary>
    public sealed class Job : IDisposable
    {
        readonly Link link;  // null for a job file
        readonly Session session;
        bool ended;

        Job(Link link, Session session, string path)
        {
            this.link = link;
            this.session = session;
            Call("KX_StrtWFile", () => Native.KX_StrtWFile(path));
        }

        /// <summary>A job written into the file at `path` (created or emptied). A session
        /// composes one job at a time.</summary>
        public static Job ToFile(string path, Session session = null)
        {
            if (string.IsNullOrEmpty(path)) throw new ArgumentException("a job file needs a path");
            return new Job(null, session ?? Session.Default, path);
        }

        internal static Job ToLink(Link link) { return new Job(link, link.Session, null); }

        void Call(string function, Func<uint> call)
        {
            if (ended) throw new InvalidOperationException("the job has ended");
            if (link != null) link.Call(function, call);
            else KxException.Check(function, session.Run(call));
        }

        /// <summary>Start of processing: the first command of every job.</summary>
        public Job Start() { Call("KX_wStrtProcess", () => Native.KX_wStrtProcess()); return this; }

        public Job LayerSpeed(byte layer, double speed)
        {
            Call("KX_wPListVel", () => Native.KX_wPListVel(layer, speed));
            return this;
        }

        /// <summary>A layer's minimum and maximum power of laser 1 or 2.</summary>
        public Job LayerPower(byte layer, ushort laser, double minimum, double maximum)
        {
            Call("KX_wPListMinP", () => Native.KX_wPListMinP(layer, laser, minimum));
            Call("KX_wPListMaxP", () => Native.KX_wPListMaxP(layer, laser, maximum));
            return this;
        }

        public Job MoveTo(double x, double y) { Call("KX_wMoveTo", () => Native.KX_wMoveTo(x, y)); return this; }

        public Job LineTo(double x, double y) { Call("KX_wLineTo", () => Native.KX_wLineTo(x, y)); return this; }

        /// <summary>The job's end: its line length and end command; everything still
        /// buffered goes out and the job file is closed.</summary>
        public void End()
        {
            Call("KX_wSetFileEnd", () => Native.KX_wSetFileEnd());
            ended = true;
        }

        public void Dispose()
        {
            if (ended) return;
            ended = true;
            // The file is closed (or the batch sent) even when composing failed half way.
            if (link != null) link.Call("KX_wSetFileEnd", () => Native.KX_wSetFileEnd(), false);
            else session.Run(() => Native.KX_wSetFileEnd());
        }
    }
}
