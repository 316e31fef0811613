using System;

namespace Kxlib
{
    /// <summary>A session: everything the library keeps for one controller (its link, the
    /// job in composition, the parameter records, the loaded job file). Links, jobs and job
    /// files opened on different sessions talk to different controllers, from any threads
    /// at once. Session.Default is the one every host without sessions uses.</summary>
    public sealed class Session : IDisposable
    {
        /// <summary>The library's default session; it is never destroyed.</summary>
        public static readonly Session Default = new Session(0);

        readonly object gate = new object();
        bool destroyed;

        public uint Id { get; private set; }

        Session(uint id) { Id = id; }

        /// <summary>A new session, with no link open.</summary>
        public Session()
        {
            uint id;
            KxException.Check("KX_SessionCreate", Native.KX_SessionCreate(out id));
            Id = id;
        }

        internal Link OpenLink;  // the session's one link, while it is open

        /// <summary>Runs one library call on this session: the calling thread's selection is
        /// switched to it for the call and back afterwards.</summary>
        internal uint Run(Func<uint> call)
        {
            if (destroyed) throw new ObjectDisposedException("Session");
            uint previous;
            Native.KX_SessionCurrent(out previous);
            if (previous == Id) return call();
            KxException.Check("KX_SessionUse", Native.KX_SessionUse(Id));
            try
            {
                return call();
            }
            finally
            {
                // A session destroyed meanwhile cannot be selected again: the default then.
                if (Native.KX_SessionUse(previous) != 0) Native.KX_SessionUse(0);
            }
        }

        /// <summary>Closes the session's link and frees its state; the default session stays.</summary>
        public void Dispose()
        {
            lock (gate)
            {
                if (Id == 0 || destroyed) return;
                destroyed = true;
                var link = OpenLink;
                if (link != null) link.MarkClosed();
                Native.KX_SessionDestroy(Id);
            }
        }
    }
}
