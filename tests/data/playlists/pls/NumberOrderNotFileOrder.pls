[playlist]
File2=second
File1=first
