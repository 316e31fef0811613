using System;

namespace Kxlib
{
    /// <summary>A library function returned a status other than success: which function,
    /// and the status it returned (the values the header documents for it).</summary>
    public class KxException : Exception
    {
        public string Function { get; private set; }
        public uint Status { get; private set; }

        public KxException(string function, uint status)
            : base(Describe(function, status))
        {
            Function = function;
            Status = status;
        }

        // "KX_Open failed with status 2: <the library's meaning of 2 for KX_Open>".
        static string Describe(string function, uint status)
        {
            return string.Format("{0} failed with status {1}: {2}", function, status,
                                 Native.Text(Native.KX_StatusText(function, status)));
        }

        /// <summary>Throws for any status but 0.</summary>
        internal static void Check(string function, uint status)
        {
            if (status != 0) throw new KxException(function, status);
        }
    }
}
